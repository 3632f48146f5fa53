#pragma once
// The folder that stands for the machine: it holds the registry hive and the
// Windows folder. Tests point it at a fresh folder of their own.
#include "platform/FileAccess.h"

#include <QString>

namespace kv::platform {

QString machineRoot();
void setMachineRoot(const QString& folder); // empty: back to the default
QString hivePath();                         // <root>/HKEY_LOCAL_MACHINE.reg
// The Windows folder (<root>/Windows), created when first asked for. Like the
// system call it answers into a buffer of 255 characters.
QString windowsDirectory();
// The mode of the program's own files there: owner only in a user's own
// folder; a machine folder fixed at build time is shared, and its files follow
// the user's file mask and the folder's group.
FileMode machineFileMode();
// Creates the folder (and those above it) when missing; in a user's own root
// it is made owner only, also when an earlier run left it open to others.
bool ensureMachineFolder(const QString& folder);
// The user's own data folder: the machine root in a user's own root, and the
// user's data folder (~/.local/share/korvalind) when the root is shared. The
// copies of overwritten files are kept there, where nobody else can read them.
QString userDataFolder();

} // namespace kv::platform
