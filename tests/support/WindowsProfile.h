#pragma once
// The Windows profile functions (GetPrivateProfileString and
// WritePrivateProfileString at code page 1251) as the Windows program sees a
// credential file: a yardstick for what this program writes, made apart from
// its code. The file is read in windows-1251, or in UTF-16 LE after a FF FE
// mark; a section is the first "[name]" line whose name matches without regard
// to case, a key the first "name=" line in it. A write goes to that key's line,
// after the section's last line, or into a new section at the end, and the file
// is written back whole in its own encoding.
#include <QByteArray>
#include <QString>

#include <optional>

namespace kvtest::windows {

std::optional<QString> readValue(const QByteArray& file, const QString& section,
                                 const QString& key);
QByteArray writeValue(const QByteArray& file, const QString& section, const QString& key,
                      const QString& value);
// How many sections of that name the Windows program sees.
int sectionCount(const QByteArray& file, const QString& section);

// UTF-16 LE with its mark, as the Windows profile functions keep a Unicode file.
QByteArray utf16File(const QString& text);

} // namespace kvtest::windows
