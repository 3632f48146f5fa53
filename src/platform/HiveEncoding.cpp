/*
 * Carries a hive file between its bytes on disk and text in the system's page. hiveContent works
 * out the encoding and records it with the presence of a mark, and hiveFileBytes takes that record
 * back to rebuild the file. Both directions pass through a QString, with fromUnits and toUnits
 * handling byte order.
 */
#include "platform/HiveEncoding.h"

#include "platform/CodePage.h"

#include <QString>

namespace kv::platform {

namespace {

QString fromUnits(QByteArrayView bytes, bool bigEndian) {
    QString text(bytes.size() / 2, Qt::Uninitialized);
    QChar* out = text.data();
    for (qsizetype i = 0; i + 1 < bytes.size(); i += 2) {
        // The bytes go through unsigned char because a signed char of 0x80 or more would fill the
        // upper bits; 41 00 in little-endian order gives U+0041.
        const auto lo = static_cast<unsigned char>(bytes[i + (bigEndian ? 1 : 0)]);
        const auto hi = static_cast<unsigned char>(bytes[i + (bigEndian ? 0 : 1)]);
        *out++ = QChar(char16_t(lo | (hi << 8)));
    }
    return text;
}

QByteArray toUnits(const QString& text, bool bigEndian) {
    QByteArray out(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        out[2 * i + (bigEndian ? 1 : 0)] = char(u & 0xFF);
        out[2 * i + (bigEndian ? 0 : 1)] = char(u >> 8);
    }
    return out;
}

// The system's page for the text, or nothing when it would not come back whole.
std::optional<QByteArray> inSystemPage(const QString& text) {
    // Encoding alone does not report a lost character, so the result is decoded again and compared
    // with the text.
    QByteArray bytes = encode(text);
    if (decode(bytes) != text)
        return std::nullopt;
    return bytes;
}

// The start of a UTF-16 export without its mark, as some tools save it.
bool startsAsUtf16(QByteArrayView file, bool bigEndian) {
    for (const char* header : {"Windows Registry Editor", "REGEDIT"}) {
        const QByteArray units = toUnits(QString::fromLatin1(header), bigEndian);
        if (file.startsWith(units))
            return true;
    }
    return false;
}

} // namespace

std::optional<HiveContent> hiveContent(QByteArray file) {
    HiveContent content;
    if (file.startsWith("\xFF\xFE") || file.startsWith("\xFE\xFF")) {
        content.encoding = file[0] == '\xFF' ? HiveEncoding::Utf16LE : HiveEncoding::Utf16BE;
        content.bom = true;
        file.remove(0, 2);
    } else if (startsAsUtf16(file, false)) {
        content.encoding = HiveEncoding::Utf16LE;
    } else if (startsAsUtf16(file, true)) {
        content.encoding = HiveEncoding::Utf16BE;
    } else {
        // Without a mark or a known UTF-16 header the bytes pass through unconverted, and the
        // encoding stays Ansi.
        content.text = std::move(file);
        return content;
    }
    if (file.size() % 2 != 0)
        return std::nullopt;
    const auto text = inSystemPage(fromUnits(file, content.encoding == HiveEncoding::Utf16BE));
    if (!text)
        return std::nullopt;
    content.text = *text;
    return content;
}

QByteArray hiveFileBytes(const QByteArray& text, const HiveContent& as) {
    if (as.encoding == HiveEncoding::Ansi)
        return text;
    const bool bigEndian = as.encoding == HiveEncoding::Utf16BE;
    // Written as a unit like the rest, U+FEFF comes out as FF FE in little-endian order and FE FF
    // in big-endian.
    QByteArray bytes = as.bom ? toUnits(QString(QChar(0xFEFF)), bigEndian) : QByteArray();
    return bytes + toUnits(decode(text), bigEndian);
}

QByteArray textDataFromUtf16(const QByteArray& data) {
    if (data.size() % 2 != 0)
        return data;
    return inSystemPage(fromUnits(data, false)).value_or(data);
}

QByteArray textDataToUtf16(const QByteArray& data) {
    const QString text = decode(data);
    // Data whose bytes do not survive the round trip is returned unchanged rather than half
    // converted; byte 41 becomes 41 00.
    return encode(text) == data ? toUnits(text, false) : data;
}

} // namespace kv::platform
