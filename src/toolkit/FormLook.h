#pragma once
class QWidget;

namespace kv::ui {

// The look every window of the program shares: "MS Sans Serif", 11 pixels high
// (the system's nearest font where it is missing).
void applyFormLook(QWidget* w);

// The program's style: the system's, with Alt opening the menu bar as on
// Windows, so that every menu (About has no shortcut) is reached by keys.
void useProgramStyle();

} // namespace kv::ui
