#pragma once
// The folder that stands for the machine: it holds the registry hive and the
// Windows folder. Tests point it at a fresh folder of their own.
#include <QString>

namespace kv::platform {

QString machineRoot();
void setMachineRoot(const QString& folder); // empty: back to the default
QString hivePath();                         // <root>/HKEY_LOCAL_MACHINE.reg
// The Windows folder (<root>/Windows), created when first asked for. Like the
// system call it answers into a buffer of 255 characters.
QString windowsDirectory();

} // namespace kv::platform
