// Korvalind: a small list of logins and passwords, one click to the clipboard.
#include "MainForm_.h"
#include "WindowSet.h"
#include "toolkit/ImageList.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // The title; not set as display name, which X11 titles would append.
    QApplication::setApplicationName(QStringLiteral("Korvalind"));
    QApplication::setWindowIcon(kv::ui::applicationIcon());
    QApplication::setQuitOnLastWindowClosed(false); // the main window's close ends the program
    kv::createWindowSet();
    frm_main->show();
    const int rc = app.exec();
    kv::destroyWindowSet();
    return rc;
}
