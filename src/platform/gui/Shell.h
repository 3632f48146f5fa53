#pragma once
#include <QString>

namespace kv::platform {

// Opens a document or address with the desktop's handler; the result is ignored.
void shellOpen(const QString& document);

} // namespace kv::platform
