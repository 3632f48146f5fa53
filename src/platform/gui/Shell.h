#pragma once
#include <QString>
#include <functional>

namespace kv::platform {

// Opens a document or address with the desktop's handler; the result is ignored.
void shellOpen(const QString& document);

// Tests: while a recorder is set, shellOpen() hands it the document instead of
// opening it. An empty function opens documents again.
void setShellOpenRecorderForTests(std::function<void(const QString&)> recorder);

} // namespace kv::platform
