#pragma once
class QWidget;

namespace kv::ui {

// The look every window of the program shares: "MS Sans Serif", 11 pixels high
// (the system's nearest font where it is missing).
void applyFormLook(QWidget* w);

} // namespace kv::ui
