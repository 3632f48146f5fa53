#pragma once

class QWidget;

namespace kv::ui {

// The text boxes of a window take a clipboard that holds nothing (one without
// an owner, as after the program's own clearing) as nothing to paste: a
// selection stays as it is, and Qt 6.4's plain-text box, which reads the first
// format of such a clipboard, does not crash. Ctrl+V and Shift+Insert reach
// Qt's paste without a call that could be overridden, so they are stopped
// before it, as is a middle click; the context menus disable their Paste then.
void pasteNothingFromAnEmptyClipboard(QWidget* window);

} // namespace kv::ui
