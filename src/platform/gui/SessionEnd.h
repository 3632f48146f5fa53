#pragma once
// The program asked to end from outside: SIGTERM (a desktop session ending, a
// service manager), SIGINT (Ctrl+C in a terminal), SIGHUP (the terminal gone),
// the session manager's quit, and the loss of the X connection. Each closes
// the window, so that its close routine runs as on any other way out.
//
// A signal handler may do next to nothing safely: it writes the signal's
// number into a pipe, and the event loop reads it and closes the window.
#include <QObject>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace kv::platform {

class SessionEnd : public QObject {
    Q_OBJECT
public:
    // How the window is closed; by default its close().
    using Closer = std::function<void(QWidget*)>;
    // One at a time: the handlers are the process's.
    explicit SessionEnd(QWidget* window, Closer closer = {}, QObject* parent = nullptr);
    ~SessionEnd() override; // the signals' default actions come back

    // The window's close has run (by any path).
    bool closed() const { return closed_; }

signals:
    // A signal arrived; the window is closed next.
    void signalled(int signal);
    // The X connection is gone and the program ends right after: the window
    // has been closed first; what else must not outlive the program goes now.
    void displayLost();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void readSignals();
    void closeWindow();

    QPointer<QWidget> window_;
    Closer closer_;
    bool closed_ = false;
};

} // namespace kv::platform
