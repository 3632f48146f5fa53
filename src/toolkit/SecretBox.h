#pragma once
class QLineEdit;

namespace kv::ui {

// Empties a box that held a secret and wipes the characters where the box
// kept them (its text, and the text it showed when shown plainly), so they
// are not left behind in freed memory. Drops the box's undo history too.
void wipeTypedText(QLineEdit* box);

} // namespace kv::ui
