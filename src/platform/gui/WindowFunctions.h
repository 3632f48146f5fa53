#pragma once
// The few window functions the program calls, behind one small interface.
#include <QByteArray>
#include <QPoint>

class QWidget;

namespace kv::platform {

// The tool-window style: the window gets no taskbar button
// (_NET_WM_STATE_SKIP_TASKBAR on X11). Applied again whenever the window is mapped.
void setNoTaskbarButton(QWidget* w);
QPoint cursorPos();
void setForegroundWindow(QWidget* w);
// Ends the launcher's busy cursor for a start that shows no window of its own
// (Qt ends it when the first window is shown): the "remove:" message of the
// startup notification, for the DESKTOP_STARTUP_ID this start was given.
void completeStartupNotification(const QByteArray& startupId);

} // namespace kv::platform
