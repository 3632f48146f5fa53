// The code pages on any bytes: the page a file's bytes are read in gives every
// byte back when the text is written again, in the system's page and in the
// legacy ones; and a text a page says it can hold comes back from it whole.
#include "platform/CodePage.h"

#include <cstdint>
#include <cstdlib>

namespace {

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

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    check(kv::platform::encode(kv::platform::decode(bytes)) == bytes);
    const TextCodec detected = TextCodec::forBytes(bytes);
    check(detected.isLegacy() == !kv::platform::isValidUtf8(bytes));
    check(detected.encode(detected.decode(bytes)) == bytes);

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
    return 0;
}
