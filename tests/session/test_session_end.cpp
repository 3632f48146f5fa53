// The program asked to end from outside: each way closes the window once, so
// that its close routine runs, and nothing of Qt runs inside a signal handler.
// Real signals to this process; the built program is ended the same ways in
// the real-session check session_end.sh.
#include "platform/gui/SessionEnd.h"

#include <QApplication>
#include <QCloseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <gtest/gtest.h>
#include <unistd.h>

using kv::platform::SessionEnd;

namespace {

// A window that counts the runs of its close routine.
class Window : public QWidget {
public:
    int closes = 0;

protected:
    void closeEvent(QCloseEvent* e) override {
        ++closes;
        e->accept();
    }
};

struct Case {
    const char* name;
    int signal;
};

class EndedBySignal : public ::testing::TestWithParam<Case> {};

TEST_P(EndedBySignal, ClosesTheWindowOnceFromTheEventLoop) {
    Window w;
    w.show();
    SessionEnd end(&w);
    QSignalSpy heard(&end, &SessionEnd::signalled);
    ASSERT_EQ(::kill(::getpid(), GetParam().signal), 0);
    EXPECT_EQ(w.closes, 0); // nothing ran inside the handler
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.closes == 1; }));
    ASSERT_EQ(heard.size(), 1);
    EXPECT_EQ(heard[0][0].toInt(), GetParam().signal);
    EXPECT_TRUE(end.closed());
    // A second signal while the program ends closes nothing more.
    ASSERT_EQ(::kill(::getpid(), GetParam().signal), 0);
    (void)QTest::qWaitFor([&] { return heard.size() == 2; });
    EXPECT_EQ(w.closes, 1);
}

INSTANTIATE_TEST_SUITE_P(Signals, EndedBySignal,
                         ::testing::Values(Case{"SIGTERM", SIGTERM}, Case{"SIGINT", SIGINT},
                                           Case{"SIGHUP", SIGHUP}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(SessionEnd, AWindowClosedBeforeIsNotClosedAgain) {
    Window w;
    w.show();
    SessionEnd end(&w);
    w.close();
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    QSignalSpy heard(&end, &SessionEnd::signalled);
    ASSERT_TRUE(QTest::qWaitFor([&] { return heard.size() == 1; }));
    EXPECT_EQ(w.closes, 1);
}

TEST(SessionEnd, ASignalIgnoredAtStartStaysIgnored) {
    struct sigaction ignore {
    }, before{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGHUP, &ignore, &before);
    {
        Window w;
        SessionEnd end(&w);
        ASSERT_EQ(::kill(::getpid(), SIGHUP), 0);
        QApplication::processEvents();
        EXPECT_EQ(w.closes, 0);
    }
    ::sigaction(SIGHUP, &before, nullptr);
}

TEST(SessionEnd, TheDefaultActionsComeBackAfterwards) {
    {
        Window w;
        SessionEnd end(&w);
        struct sigaction now {};
        ::sigaction(SIGTERM, nullptr, &now);
        EXPECT_NE(now.sa_handler, SIG_DFL);
    }
    for (int s : {SIGTERM, SIGINT, SIGHUP}) {
        struct sigaction now {};
        ::sigaction(s, nullptr, &now);
        EXPECT_EQ(now.sa_handler, SIG_DFL) << s;
    }
}

// Qt says so just before it ends the program on a broken X connection.
TEST(SessionEnd, TheLostDisplayClosesTheWindowBeforeTheEnd) {
    Window w;
    w.show();
    SessionEnd end(&w);
    QSignalSpy lost(&end, &SessionEnd::displayLost);
    qWarning("The X11 connection broke (error 1). Did the X11 server die?");
    EXPECT_EQ(lost.size(), 1);
    EXPECT_EQ(w.closes, 1); // at once: nothing runs after this message
    qWarning("some other warning");
    EXPECT_EQ(lost.size(), 1);
}

// The session manager's quit closes the shown windows only; the window
// hidden in the notification area is closed as the loop ends. Last: it ends
// the application's loop.
TEST(SessionEnd, TheQuitOfTheSessionClosesAHiddenWindow) {
    Window w; // never shown, as when it hides behind the tray icon
    SessionEnd end(&w);
    QTimer::singleShot(0, [] { QCoreApplication::postEvent(qApp, new QEvent(QEvent::Quit)); });
    QApplication::exec();
    EXPECT_EQ(w.closes, 1);
}

} // namespace
