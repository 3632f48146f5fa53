#pragma once
// Our private-profile writer (WritePrivateProfileString for one key): finds
// the section and the key without regard to case, replaces the key's line in
// place, adds it at the end of its section, or adds the section at the end of
// the file. Every other byte of the file stays as it was; written lines end in
// CR LF; the file is replaced atomically.
#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace kv::platform {

// Throws kv::Error: "Unable to write to %s" (the file), or a clear error that
// names a field which would break the file's structure; nothing is written then.
void writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file);

// The pure edit: the file's new bytes. Fields are code-page bytes, already checked.
QByteArray applyProfileString(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                              QByteArrayView value);

} // namespace kv::platform
