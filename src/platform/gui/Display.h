#pragma once
// Whether there is a graphical session to show the windows in, asked before
// the toolkit starts (which would abort without one).
namespace kv::platform {

// False when the X11 display is not set or cannot be reached. A platform
// named explicitly for Qt (such as offscreen) is left to Qt.
bool displayAvailable();
// The platform to start Qt on when the user named none in QT_QPA_PLATFORM:
// X11, also in a Wayland session that has an X11 display (XWayland), since
// Wayland gives a client no say over its place, keeping on top or the
// taskbar. Empty when the user named one: Qt then follows it.
const char* platformToStart();

} // namespace kv::platform
