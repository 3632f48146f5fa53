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
// The one way a window comes back, from every state it can be in: hidden by
// the program, iconified, shaded (rolled up) or on another workspace. It is
// shown on the current workspace, raised and asked for the keys. On X11 the
// window manager is asked as ICCCM and EWMH have it (a map for an iconified
// window, the workspace and shade requests, then an activation as a pager
// asks, since the user asked for the window); Qt's window state alone is not
// enough (mutter keeps iconified windows mapped). Call it again once the
// window is shown: a request for a window not managed yet is dropped.
void bringBack(QWidget* w);
// What the window manager says now (ICCCM's WM_STATE, asked of the server,
// not taken from an event that may come late): iconified, or shown as a
// normal window. Without a window manager's word, Qt's own window state.
bool isIconified(const QWidget* w);
// Asks the window manager to iconify the window (ICCCM's WM_CHANGE_STATE),
// leaving the toolkit's own state to follow what the window manager does.
void iconify(QWidget* w);
bool isShownNormally(const QWidget* w);
QPoint cursorPos();
void setForegroundWindow(QWidget* w);
// Ends the launcher's busy cursor for a start that shows no window of its own
// (Qt ends it when the first window is shown): the "remove:" message of the
// startup notification, for the DESKTOP_STARTUP_ID this start was given.
void completeStartupNotification(const QByteArray& startupId);

} // namespace kv::platform
