#pragma once
// A menu bar as Windows draws one: when none of its menus is visible the bar
// disappears and its height goes to the client area (the window keeps its
// outer size); it comes back with the first menu shown again.
class QMenuBar;

namespace kv::ui {

void hideWhenEmpty(QMenuBar* bar);

// F10 in the bar's window opens the first menu shown, as desktops do; with
// no menu shown it does nothing.
void openFirstMenuOnF10(QMenuBar* bar);

} // namespace kv::ui
