#pragma once
// What assistive tools (screen readers, braille displays) may read of the
// controls that guard secrets.
class QLineEdit;
class QWidget;

namespace kv::ui {

// While the box masks what it shows, an assistive tool reads its text as one
// mask character a typed character, and every change it hears of (typing,
// pasting, deleting) carries mask characters only. Shown plainly (echo mode
// Normal) it reads as any box.
void keepTypedTextSecret(QLineEdit* box);

// The hidden children of `container` are left out of what assistive tools
// can reach, and all of them while its window is not shown: what a window
// hides from sight it hides from them too.
void reachShownChildrenOnly(QWidget* container);

} // namespace kv::ui
