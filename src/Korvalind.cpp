// Korvalind: a small list of logins and passwords, one click to the clipboard.
#include "Application.h"
#include "CommandLine.h"
#include "MainForm_.h"
#include "WindowSet.h"
#include "platform/MachineRoot.h"
#include "platform/Process.h"
#include "platform/gui/Display.h"
#include "platform/gui/SessionEnd.h"
#include "platform/gui/SingleInstance.h"
#include "platform/gui/WarmUp.h"
#include "platform/gui/WindowFunctions.h"
#include "toolkit/Prompts.h"

#include <QApplication>
#include <cstdio>
#include <vector>

int main(int argc, char** argv) {
    if (const auto rc = kv::answerCommandLine(argc, argv))
        return *rc;
    kv::platform::disableCoreDumps();
    kv::platform::WarmUp fonts(kv::platform::readFontConfiguration);
    // Without a display the toolkit would abort; say why and leave no trace.
    if (!kv::platform::displayAvailable()) {
        std::fputs("Korvalind needs a graphical session (X11): no display could be opened\n",
                   stderr);
        return 1;
    }
    // Qt takes the launcher's startup id out of the environment, and answers it
    // when it shows the first window; a start that hands over shows none.
    const QByteArray startupId = qgetenv("DESKTOP_STARTUP_ID");
    // Other arguments are ignored: Qt is not handed them either, only the
    // platform, X11 unless the user named one. Given so rather than in the
    // environment, it does not reach programs started from here.
    char platformOption[] = "-platform";
    char x11[] = "xcb";
    std::vector<char*> qtArgv{argv[0]};
    if (!kv::platform::platformNamedByUser())
        qtArgv.insert(qtArgv.end(), {platformOption, x11});
    qtArgv.push_back(nullptr);
    int qtArgc = int(qtArgv.size()) - 1;
    QApplication app(qtArgc, qtArgv.data());
    kv::platform::WarmUp bus(kv::platform::connectSessionBus);
    fonts.wait();
    kv::setUpApplication();
    // A second start shows the running window and ends before it reads or
    // writes any settings.
    kv::platform::SingleInstance instance(kv::platform::machineRoot());
    if (instance.handOver()) {
        kv::platform::completeStartupNotification(startupId);
        return 0;
    }
    kv::createMainWindow();
    // Asked to end from outside (a signal, the session's end): the window
    // closes as on Exit, and its close routine runs. Nobody may be there to
    // answer a box then: what it would say goes to stderr, and the program ends.
    kv::platform::SessionEnd sessionEnd(frm_main, [](QWidget* w) {
        const kv::ui::prompts::Unattended noBoxes;
        w->close();
    });
    QObject::connect(&sessionEnd, &kv::platform::SessionEnd::displayLost, &instance,
                     &kv::platform::SingleInstance::release);
    QObject::connect(&instance, &kv::platform::SingleInstance::showRequested, frm_main,
                     [] { frm_main->SecondStartShow(); });
    frm_main->show();
    // Mapped by now; the dialogs are made while the window server shows it.
    kv::createDialogs();
    const int rc = app.exec();
    kv::destroyWindowSet();
    return rc;
}
