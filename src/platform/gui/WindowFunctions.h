#pragma once
// The few window functions the program calls, behind one small interface.
#include <QByteArray>
#include <QPoint>
#include <functional>

class QWidget;

namespace kv::platform {

// The tool-window style: the window gets no taskbar button
// (_NET_WM_STATE_SKIP_TASKBAR on X11). Applied again whenever the window is mapped.
void setNoTaskbarButton(QWidget* w);
// The same for a window whose minimise hides it in the notification area.
// Some window managers (xfwm4, metacity, mutter) offer no minimise to a window
// without a taskbar button; there the window keeps a taskbar button while it
// is shown and minimiseTarget() says the notification area is there to take
// it, so that minimise stays reachable. A window manager that offers minimise
// anyway, or no notification area, leaves the window without one.
void setNoTaskbarButtonUnlessMinimiseWithheld(QWidget* w, std::function<bool()> minimiseTarget);
// Asks the window manager to give an iconified window back as it was (on X11
// the client maps it again, as ICCCM has it). The toolkit's own restore would
// also write the window manager's state property back as it had read it, and
// so race the window manager's own change to it.
void restoreIconified(QWidget* w);
QPoint cursorPos();
void setForegroundWindow(QWidget* w);
// Ends the launcher's busy cursor for a start that shows no window of its own
// (Qt ends it when the first window is shown): the "remove:" message of the
// startup notification, for the DESKTOP_STARTUP_ID this start was given.
void completeStartupNotification(const QByteArray& startupId);

} // namespace kv::platform
