#pragma once
// Whether there is a graphical session to show the windows in, asked before
// the toolkit starts (which would abort without one).
namespace kv::platform {

// False when the X11 display is not set or cannot be reached. A platform
// named explicitly for Qt (such as offscreen) is left to Qt.
bool displayAvailable();
// Whether the user named a platform for Qt in QT_QPA_PLATFORM. Otherwise the
// program runs on X11, also in a Wayland session that has an X11 display
// (XWayland): Wayland gives a client no say over its place, keeping on top
// or the taskbar.
bool platformNamedByUser();

} // namespace kv::platform
