#pragma once
class QLineEdit;
class QWidget;

namespace kv::ui {

// The look every window of the program shares: "MS Sans Serif", 11 pixels high
// (the system's nearest font where it is missing).
void applyFormLook(QWidget* w);

// The program's style: the system's, with Alt opening the menu bar as on
// Windows, so that every menu (About has no shortcut) is reached by keys.
void useProgramStyle();

// A password box that shows "*" for every character. A style, not a style
// sheet: a style sheet makes every repaint of the box several times dearer.
void maskWithStars(QLineEdit* box);

} // namespace kv::ui
