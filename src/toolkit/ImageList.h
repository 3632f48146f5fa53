#pragma once
// The program's pictures: the main window's image list (16 by 16 at 1x, indices 0 to
// 11, as the menus and the button bar use them) and the application icon.
#include <QIcon>

namespace kv::ui {

// The pictures by what they show and who uses them.
enum ImageIndex : int {
    kImgNew = 0,        // a sheet with a burst of rays: File > New
    kImgOpen = 1,       // an open folder: File > Open
    kImgWindow = 2,     // a window with a bar chart: the window position submenu
    kImgAbout = 3,      // a question mark: Help > About
    kImgAdd = 4,        // an arrow at a sheet: File > Add record
    kImgExit = 5,       // a green gem: File > Exit
    kImgEdit = 6,       // a hand writing: File > Edit
    kImgTree = 7,       // a tree of folders: Settings > File path
    kImgGlobe = 8,      // a globe: the language submenu
    kImgButtonsOff = 9, // a plain B: Settings > Buttons while the bar is off
    kImgButtonsOn = 10, // a struck-through B: Settings > Buttons while the bar is on
    kImgKey = 11,       // a key: the protection submenu
    kImageCount = 12
};

// An index outside 0..11 gives an empty icon.
QIcon imageListIcon(int index);
// Settings > Buttons: the struck-through B while the bar is shown, else the plain one.
QIcon buttonsIcon(bool barShown);
// The exit gem of the button bar, with its own grey picture for the disabled state.
QIcon exitButtonIcon();
// The window icon, the tray icon and the About picture, drawn at 16 to 256 pixels.
QIcon applicationIcon();
// The same picture as the windows' own icon, at the sizes a window manager uses.
QIcon windowIcon();
// The pictures are resources of a static library: this links them in (once)
// before one is read by its ":/" path.
void ensureResources();

} // namespace kv::ui
