#pragma once
#include <QFont>

class QLineEdit;
class QWidget;

namespace kv::ui {

// The faces the layout was drawn for, at 8 points (11 pixels): "MS Sans Serif"
// inside the windows, "Tahoma" in menus, hints and message boxes, as on the
// Windows desktop of the design. Both come from Debian's fonts-wine (with
// Cyrillic; its MS Sans Serif has the very widths the labels were sized to);
// where they are missing, narrow common faces stand in. MS Sans Serif has
// bitmaps alone: where a screen scales the windows, Tahoma draws them. Once,
// before any window.
void useProgramFonts();

// The look every window of the program shares: the form face, its menu bar in
// the menu face.
void applyFormLook(QWidget* w);
// The form face at a height (11 pixels inside the windows).
QFont formFont(int pixelSize = 11);

// The program's style: the system's, with Alt opening the menu bar as on
// Windows, so that every menu (About has no shortcut) is reached by keys.
void useProgramStyle();

// A password box that shows "*" for every character. A style, not a style
// sheet: a style sheet makes every repaint of the box several times dearer.
// Assistive tools hear the stars too, never the characters.
void maskWithStars(QLineEdit* box);

} // namespace kv::ui
