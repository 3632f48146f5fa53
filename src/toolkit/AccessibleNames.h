#pragma once
// Names that assistive tools read for controls whose label is no buddy: a
// picture button is named by its hint, a box without a label by its window's
// caption. The name follows its text through every language switch.
class QWidget;

namespace kv::ui {

void nameAfterHint(QWidget* button);
void nameAfterCaption(QWidget* box, QWidget* window);

} // namespace kv::ui
