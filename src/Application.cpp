#include "Application.h"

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
    kv::ui::useProgramStyle();
    kv::ui::useProgramFonts();
    QApplication::setQuitOnLastWindowClosed(false); // the main window's close ends the program
}

} // namespace kv
