#pragma once
// Names that assistive tools read for controls whose label is no buddy: a box
// without a label is named by its window's caption, following it through
// every language switch.
class QComboBox;
class QWidget;

namespace kv::ui {

void nameAfterCaption(QWidget* box, QWidget* window);
// On Linux Qt names a combo box after its current value and leaves the name to
// a label beside it; a box without a label is read by its accessible name,
// its value as its value.
void keepOwnName(QComboBox* box);

} // namespace kv::ui
