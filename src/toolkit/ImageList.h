#pragma once
// The program's pictures: the main window's image list (16 by 16, indices 0 to
// 11, as the menus and the button bar use them) and the application icon.
#include <QIcon>

namespace kv::ui {

constexpr int kImageCount = 12;

// An index outside 0..11 gives an empty icon.
QIcon imageListIcon(int index);
// The exit gem of the button bar, with its own grey picture for the disabled state.
QIcon exitButtonIcon();
// 32 by 32, 16 colours: the window icon, the tray icon and the About picture.
QIcon applicationIcon();

} // namespace kv::ui
