#pragma once
// A window writes its own rows of the caption tables into its own controls,
// found among its children by name: captions, hints, the list's placeholder
// and the names assistive tools read. Filters are the window's to apply.
#include "captions.h"

class QWidget;

namespace kv {

void applyOwnTexts(QWidget* window, Language lang);
// Only the names and descriptions that assistive tools read: the windows are
// created with the first language's texts, and these go with them.
void applyOwnAccessibleNames(QWidget* window, Language lang);

} // namespace kv
