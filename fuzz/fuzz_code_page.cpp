// The code pages on any bytes: the page a file's bytes are read in gives every
// byte back when the text is written again, in the system's page and in the
// legacy ones (a mixed file's UTF-8 lines aside, which go into its page); and a
// text a page says it can hold comes back from it whole.
#include "base/Error.h"
#include "base/TextLines.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <cstdlib>

namespace {

using kv::isAscii;
using kv::platform::TextCodec;

void check(bool ok) {
    if (!ok)
        std::abort();
}

bool hasSurrogates(const QString& s) {
    for (QChar c : s)
        if (c.isSurrogate())
            return true;
    return false;
}

// A file after a Unicode mark: UTF-16 LE gives every unit back through its
// text bytes; another form, or UTF-16 cut short, is refused.
bool checkedAsUnicode(QByteArrayView bytes) {
    TextCodec detected;
    try {
        detected = TextCodec::forBytes(bytes);
    } catch (const kv::Error&) {
        check(bytes.startsWith("\xff\xfe") || bytes.startsWith("\xfe\xff") ||
              bytes.startsWith(QByteArrayView("\0\0\xfe\xff", 4)));
        return true;
    }
    if (!detected.isUtf16())
        return false;
    const QByteArray file = bytes.toByteArray();
    const QByteArray text = detected.textBytes(file);
    check(detected.fileBytes(text, true) == file);
    check(detected.encode(detected.decode(text)) == text);
    check(detected.fileOffset(text, text.size()) == file.size());
    return true;
}

// A file without a Unicode mark, as the page chosen for it reads it.
void checkDetected(QByteArrayView bytes) {
    const TextCodec detected = TextCodec::forBytes(bytes);
    const bool utf8 = kv::platform::isValidUtf8(bytes);
    check(utf8 || detected.isLegacy());
    check(!utf8 || isAscii(bytes) || !detected.isLegacy());
    // A file read line by line: each line read in the file's page gives its
    // bytes back, and every line read as UTF-8 can be written in that page.
    const QString text = detected.decode(bytes);
    check(!detected.unencodable(text));
    if (!detected.isLegacy())
        check(detected.encode(text) == bytes);
    for (qsizetype i = 0; i < bytes.size();) {
        qsizetype end = i;
        while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
            ++end;
        const QByteArrayView line = bytes.sliced(i, end - i);
        const TextCodec read = detected.lineCodec(line);
        if (read.isLegacy() == detected.isLegacy())
            check(detected.encode(read.decode(line)) == line);
        i = end + 1;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(kv::platform::encode(kv::platform::decode(bytes)) == bytes);
    if (!checkedAsUnicode(bytes))
        checkDetected(bytes);

    static const TextCodec pages[] = {TextCodec::legacy("windows-1251"),
                                      TextCodec::legacy("windows-1253"),
                                      TextCodec::legacy("Shift_JIS")};
    // The same bytes as UTF-16 text, as a user may type it.
    const QString typed =
        QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    for (const TextCodec& page : pages) {
        const QString text = page.decode(bytes);
        check(page.encode(text) == bytes);
        check(!page.unencodable(text));
    }
    // A single-byte page is one table both ways: what it can hold comes back.
    for (const TextCodec& page : {pages[0], pages[1]}) {
        if (hasSurrogates(typed) || page.unencodable(typed))
            continue;
        check(page.decode(page.encode(typed)) == typed);
    }
    // A UTF-16 file holds any text, lone surrogates too.
    static const TextCodec utf16 = TextCodec::forBytes("\xff\xfe");
    check(utf16.decode(utf16.encode(typed)) == typed);
    return 0;
}
