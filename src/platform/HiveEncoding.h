#pragma once
// The settings file as the Windows registry editor exports it: "Windows
// Registry Editor Version 5.00" in UTF-16 with a byte-order mark. Such a file is
// read as text of the system's page, as a REGEDIT4 file is, and written back in
// UTF-16 with its mark, so that both programs read the same settings from it.
#include <QByteArray>
#include <QByteArrayView>

#include <optional>

namespace kv::platform {

enum class HiveEncoding {
    Ansi,    // REGEDIT4: bytes of the system's page
    Utf16LE, // Version 5.00, as regedit writes it
    Utf16BE,
};

struct HiveContent {
    QByteArray text; // in the system's page: what the hive's parser reads
    HiveEncoding encoding = HiveEncoding::Ansi;
    bool bom = false;
};

// Nothing for UTF-16 that cannot be carried without loss (an odd byte at the
// end, or a character the system's page cannot hold): such a file is read as
// none and never written over.
std::optional<HiveContent> hiveContent(QByteArray file);
// The file's bytes for new text, in the encoding and with the mark it had.
QByteArray hiveFileBytes(const QByteArray& text, const HiveContent& as);

// The data of a text value given as hex (hex(1), hex(2), hex(7)): in a UTF-16
// file they are UTF-16LE, in the parser they are of the system's page. Data
// that cannot be carried both ways is left as it is.
QByteArray textDataFromUtf16(const QByteArray& data);
QByteArray textDataToUtf16(const QByteArray& data);

} // namespace kv::platform
