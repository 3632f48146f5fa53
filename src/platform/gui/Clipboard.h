#pragma once
#include <QString>

namespace kv::platform {

// Puts plain text on the clipboard, marked secret so that clipboard managers
// keep it out of their history (x-kde-passwordManagerHint = secret). An empty
// text leaves the clipboard as it is.
void setClipboardText(const QString& text);
QString clipboardText();

} // namespace kv::platform
