#pragma once
// The few window functions the program calls, behind one small interface.
#include <QPoint>

class QWidget;

namespace kv::platform {

// The tool-window style: the window gets no taskbar button
// (_NET_WM_STATE_SKIP_TASKBAR on X11). Applied again whenever the window is mapped.
void setNoTaskbarButton(QWidget* w);
QPoint cursorPos();
void setForegroundWindow(QWidget* w);

} // namespace kv::platform
