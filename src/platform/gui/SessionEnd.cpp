#include "platform/gui/SessionEnd.h"

#include <QCoreApplication>
#include <QEvent>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace kv::platform {

namespace {

constexpr std::array kSignals{SIGTERM, SIGINT, SIGHUP};

int g_pipe[2] = {-1, -1};
std::array<struct sigaction, kSignals.size()> g_before{};
SessionEnd* g_current = nullptr;
QtMessageHandler g_previousHandler = nullptr;

// Only what is safe in a signal handler: one write, errno kept.
extern "C" void onSignal(int signal) {
    const int saved = errno;
    const auto byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(g_pipe[1], &byte, 1);
    errno = saved;
}

// Qt ends the program at once when the X server goes away (the session's end,
// the server killed); it says so first, and that is the last moment at which
// the window is still there to be closed.
bool isDisplayLost(QtMsgType type, const QString& text) {
    return type == QtWarningMsg && text.startsWith(QLatin1String("The X11 connection broke"));
}

void onMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    static bool closing = false;
    if (g_current && !closing && isDisplayLost(type, text)) {
        closing = true;
        emit g_current->displayLost();
    }
    if (g_previousHandler) // Qt's own, which prints it
        g_previousHandler(type, context, text);
}

} // namespace

SessionEnd::SessionEnd(QWidget* window, Closer closer, QObject* parent)
    : QObject(parent), window_(window), closer_(std::move(closer)) {
    g_current = this;
    window->installEventFilter(this);
    // The session manager's quit closes only the windows that are shown; the
    // window hidden in the notification area is closed here.
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, this,
            &SessionEnd::closeWindow);
    connect(this, &SessionEnd::displayLost, this, &SessionEnd::closeWindow);
    g_previousHandler = qInstallMessageHandler(onMessage);
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return; // the signals keep their default: they end the program as before
    auto* notifier = new QSocketNotifier(g_pipe[0], QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, &SessionEnd::readSignals);
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (size_t k = 0; k < kSignals.size(); ++k) {
        ::sigaction(kSignals[k], nullptr, &g_before[k]);
        // A signal ignored when the program started (nohup) stays ignored.
        if (g_before[k].sa_handler != SIG_IGN)
            ::sigaction(kSignals[k], &action, nullptr);
    }
}

SessionEnd::~SessionEnd() {
    if (g_pipe[0] >= 0) {
        for (size_t k = 0; k < kSignals.size(); ++k)
            ::sigaction(kSignals[k], &g_before[k], nullptr);
        ::close(g_pipe[0]);
        ::close(g_pipe[1]);
        g_pipe[0] = g_pipe[1] = -1;
    }
    qInstallMessageHandler(g_previousHandler);
    g_previousHandler = nullptr;
    g_current = nullptr;
}

bool SessionEnd::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && e->type() == QEvent::Close)
        closed_ = true;
    return QObject::eventFilter(watched, e);
}

void SessionEnd::readSignals() {
    unsigned char byte;
    bool any = false;
    int last = 0;
    while (::read(g_pipe[0], &byte, 1) == 1) {
        any = true;
        last = byte;
    }
    if (!any)
        return;
    emit signalled(last);
    closeWindow();
}

void SessionEnd::closeWindow() {
    if (closed_ || !window_)
        return;
    if (closer_)
        closer_(window_);
    else
        window_->close();
}

} // namespace kv::platform
