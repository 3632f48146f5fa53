#pragma once
// While a modal window is open the program waits for its answer, so the user
// must always be able to reach it. A window manager's iconify (a panel's "show
// desktop", a key, a minimise button, on the modal window or on the window it
// belongs to) is undone at once for every window of the program: hidden, the
// modal window would have no taskbar button to come back by, and the windows
// behind it take no clicks. The notification area's icons keep answering the
// mouse meanwhile, and a request to show the program brings the modal window
// forward.

namespace kv::ui {

// Starts the watch for the whole program; later calls change nothing.
void keepModalWindowsInSight();
bool modalWindowOpen();
// While a modal window is open: the program's windows that are iconified come
// back, and the modal window is raised and takes the keys. False when none is open.
bool bringModalWindowForward();

} // namespace kv::ui
