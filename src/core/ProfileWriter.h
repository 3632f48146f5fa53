#pragma once
// Our private-profile writer (WritePrivateProfileString for one key): finds
// the section and the key without regard to case, replaces the key's line in
// place, adds it at the end of its section, or adds the section at the end of
// the file. Every other byte of the file stays as it was; written lines end in
// CR LF; the file is replaced atomically.
#include "platform/CodePage.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kv {

// Throws kv::Error: "Unable to write to %s" (the file), FileTooLarge, the
// reason a copy before a write in place could not be kept, or a clear error that
// names a field which would break the file's structure or holds a character
// the file's code page cannot; nothing is written then. A file that is not
// valid UTF-8 is written in its legacy code page, and so is a new, empty or
// plain-ASCII one when the settings value CodePage is set; one that begins with
// a UTF-16 LE mark in UTF-16 LE.
void writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file);

} // namespace kv
