#pragma once
class QKeyEvent;
class QPushButton;

namespace kv::ui {

// Keys of the program's small dialogs: Esc presses the cancel button, Enter
// presses the focused button and nothing else. True when the key was handled.
bool dialogKey(QKeyEvent* e, QPushButton* cancel);

} // namespace kv::ui
