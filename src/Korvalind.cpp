// Korvalind: a small list of logins and passwords, one click to the clipboard.
#include "MainForm_.h"
#include "WindowSet.h"
#include "platform/Process.h"
#include "toolkit/FormLook.h"
#include "toolkit/ImageList.h"

#include <QApplication>

int main(int, char** argv) {
    kv::platform::disableCoreDumps();
    // The program reads no command line: Qt is not handed the arguments either.
    int qtArgc = 1;
    char* qtArgv[] = {argv[0], nullptr};
    QApplication app(qtArgc, qtArgv);
    // The title; not set as display name, which X11 titles would append.
    QApplication::setApplicationName(QStringLiteral("Korvalind"));
    QApplication::setWindowIcon(kv::ui::applicationIcon());
    kv::ui::useProgramStyle();
    kv::ui::useProgramFonts();
    QApplication::setQuitOnLastWindowClosed(false); // the main window's close ends the program
    kv::createWindowSet();
    frm_main->show();
    const int rc = app.exec();
    kv::destroyWindowSet();
    return rc;
}
