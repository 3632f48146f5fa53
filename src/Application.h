#pragma once
// The program's identity, set once the application object exists: title,
// version, desktop entry and icon.
#include <QString>

namespace kv {

// The id the desktop entry, the icon and the AppStream data are named by.
QString applicationId();
void setUpApplication();

} // namespace kv
