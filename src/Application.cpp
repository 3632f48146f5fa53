#include "Application.h"

#include "platform/gui/WindowFrame.h"
#include "toolkit/FormLook.h"
#include "toolkit/ImageList.h"

#include <QApplication>

namespace kv {

QString applicationId() {
    return QStringLiteral(KORVALIND_APP_ID);
}

void setUpApplication() {
    // The title; not set as display name, which X11 titles would append.
    QApplication::setApplicationName(QStringLiteral("Korvalind"));
    QApplication::setApplicationVersion(QStringLiteral(KORVALIND_VERSION));
    // Lets the desktop match the windows to the installed entry and its icon.
    QGuiApplication::setDesktopFileName(applicationId());
    QApplication::setWindowIcon(kv::ui::windowIcon());
    // The menu bar belongs inside the window, whose height counts it; and the
    // question whether a desktop would take it over (a call on the session
    // bus, or an attempt to start one) cost the start more than anything else.
    QCoreApplication::setAttribute(Qt::AA_DontUseNativeMenuBar);
    kv::ui::useProgramStyle();
    kv::ui::useProgramFonts();
    // The fixed windows keep their size to the pixel on a scaled screen too.
    kv::platform::sizeWindowsToThePixel();
    QApplication::setQuitOnLastWindowClosed(false); // the main window's close ends the program
}

} // namespace kv
