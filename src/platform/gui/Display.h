#pragma once
// Whether there is a graphical session to show the windows in, asked before
// the toolkit starts (which would abort without one).
namespace kv::platform {

// False when the X11 display is not set or cannot be reached. A platform
// named explicitly for Qt (such as offscreen) is left to Qt.
bool displayAvailable();

} // namespace kv::platform
