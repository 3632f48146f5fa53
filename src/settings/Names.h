#pragma once
// The names in the settings store, each spelled once. Value names match
// without regard to letter case.
#include <QString>

namespace kv::settings {

// Keys below HKEY_LOCAL_MACHINE.
inline const QString kProgramKey = QStringLiteral("Software\\Korvalind");
inline const QString kPasswordKey = QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion");

// Values of the program's key.
inline const QString kFilePath = QStringLiteral("FilePath"); // the auto-load credential file
inline const QString kStayOnTop = QStringLiteral("fsStayOnTop");
inline const QString kPosition = QStringLiteral("Position"); // remember the window's place
inline const QString kPosX = QStringLiteral("PosX");
inline const QString kPosY = QStringLiteral("PosY");
inline const QString kButtons = QStringLiteral("Buttons"); // the button bar
inline const QString kLock = QStringLiteral("Lock");       // start-up protection
inline const QString kLang = QStringLiteral("Lang");
// Take a copied cell off the clipboard later. Not written by the first run:
// a missing value means off.
inline const QString kClearClipboard = QStringLiteral("ClearClipboard");

// The master password record, under kPasswordKey.
inline const QString kDestParam = QStringLiteral("DestParam");

} // namespace kv::settings
