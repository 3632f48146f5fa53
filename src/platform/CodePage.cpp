#include "platform/CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <langinfo.h>
#include <optional>

namespace kv::platform {

namespace {

enum class Page { Utf8, Other };

struct SystemPage {
    Page page = Page::Utf8;
    QByteArray name;
};

SystemPage pageOf(const QByteArray& codeset) {
    SystemPage p;
    p.name = codeset;
    const QByteArray up = codeset.toUpper();
    // Plain ASCII (the C locale) is read as UTF-8, as Qt itself does.
    if (up.isEmpty() || up == "UTF-8" || up == "UTF8" || up == "ANSI_X3.4-1968" || up == "ASCII" ||
        up == "US-ASCII")
        p.page = Page::Utf8;
    else
        p.page = Page::Other;
    return p;
}

std::optional<SystemPage>& pageForTests() {
    static std::optional<SystemPage> page;
    return page;
}

const SystemPage& systemPage() {
    if (pageForTests())
        return *pageForTests();
    static const SystemPage sp = [] {
        const char* cs = nl_langinfo(CODESET);
        return pageOf(cs ? QByteArray(cs) : QByteArray());
    }();
    return sp;
}

constexpr char16_t kEscapeBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
int validSequence(const unsigned char* s, qsizetype i, qsizetype n) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF)
        len = 2;
    else if (c >= 0xE0 && c <= 0xEF) {
        len = 3;
        if (c == 0xE0)
            lo = 0xA0;
        else if (c == 0xED)
            hi = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        len = 4;
        if (c == 0xF0)
            lo = 0x90;
        else if (c == 0xF4)
            hi = 0x8F;
    } else
        return 0;
    if (i + len > n)
        return 0;
    if (s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

QString decodeUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    QString out;
    out.reserve(n);
    qsizetype runStart = 0, i = 0;
    while (i < n) {
        if (s[i] < 0x80) {
            ++i;
            continue;
        }
        const int len = validSequence(s, i, n);
        if (len > 0) {
            i += len;
            continue;
        }
        out += QString::fromUtf8(bytes.sliced(runStart, i - runStart));
        out += QChar(char16_t(kEscapeBase + s[i]));
        runStart = ++i;
    }
    if (runStart == 0)
        return QString::fromUtf8(bytes);
    out += QString::fromUtf8(bytes.sliced(runStart, n - runStart));
    return out;
}

QByteArray encodeUtf8(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        if (u < 0xDC80 || u > 0xDCFF)
            continue;
        // A lone low surrogate in that range stands for one raw byte.
        if (i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()))
            continue;
        out += text.sliced(runStart, i - runStart).toUtf8();
        out += char(u - kEscapeBase);
        runStart = i + 1;
    }
    out += text.sliced(runStart).toUtf8();
    return out;
}

} // namespace

QString decode(QByteArrayView bytes) {
    const SystemPage& sp = systemPage();
    if (sp.page == Page::Utf8)
        return decodeUtf8(bytes);
    QStringDecoder dec(sp.name.constData());
    if (dec.isValid())
        return dec.decode(bytes);
    return QString::fromLatin1(bytes);
}

QByteArray encode(QStringView text) {
    const SystemPage& sp = systemPage();
    if (sp.page == Page::Utf8)
        return encodeUtf8(text);
    QStringEncoder enc(sp.name.constData());
    if (enc.isValid())
        return enc.encode(text);
    return text.toLatin1();
}

void setSystemCodesetForTests(const QByteArray& codeset) {
    if (codeset.isEmpty())
        pageForTests().reset();
    else
        pageForTests() = pageOf(codeset);
}

} // namespace kv::platform
