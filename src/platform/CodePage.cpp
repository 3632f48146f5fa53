/*
 * Turns the bytes of files and settings into text and back, carrying a byte that fits no character
 * of UTF-8 or of a legacy page through the text as an escape. BytesKind collects what a file's
 * bytes look like, and TextCodec::forKind() picks the reading from that: UTF-16 by its mark, the
 * system page, or a legacy page whose lines may each be UTF-8 instead. File bytes go through
 * textBytes() before decode(), and encode() output goes through fileBytes(), because decode() and
 * encode() handle UTF-16 in a UTF-8-like form. The system page is remembered per thread, while
 * legacy page tables are shared by all threads behind a mutex.
 */
#include "platform/CodePage.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "platform/MachineRoot.h"
#include "platform/RegistryHive.h"
#include "platform/System.h"

#include <QHash>
#include <QMutex>
#include <QStringDecoder>
#include <QStringEncoder>
#include <array>
#include <map>
#include <optional>

namespace kv::platform {

namespace {

enum class Page { Utf8, Other };

struct SystemPage {
    Page page = Page::Utf8;
    QByteArray name;
};

// Names are compared in upper case, so "utf8" gives Utf8 and "KOI8-R" gives Other. The name itself
// is kept as it came, since systemPage() compares it with the next codeset and Qt's converters are
// opened with it.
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

// The page of the machine in use, worked out again only when its name changes.
const SystemPage& systemPage() {
    // One copy per thread needs no lock. The reference handed out points into it, so a later call
    // on the same thread that finds another codeset overwrites what it refers to.
    thread_local std::optional<SystemPage> known;
    const QByteArray name = system().codeset();
    if (!known || known->name != name)
        known = pageOf(name);
    return *known;
}

// An undecodable byte b travels as the unit 0xDC00 + b: 0xE9 becomes U+DCE9. Bytes from 0x80 up
// land in U+DC80..U+DCFF, lone low surrogates that well-formed UTF-8 can never decode to, so an
// escape cannot be mistaken for a character of the file.
constexpr char16_t kEscapeBase = 0xDC00;

// Length of the well-formed UTF-8 sequence at s[i], or 0 when it is not one.
int validSequence(const unsigned char* s, qsizetype i, qsizetype n) {
    const unsigned char c = s[i];
    if (c < 0x80)
        return 1;
    int len;
    // The bounds of the second byte, narrowed below for four lead bytes: after E0 and F0 a smaller
    // one would be an overlong form, after ED it would give a surrogate, and after F4 a value past
    // U+10FFFF. C0, C1 and F5 upwards are no lead bytes at all.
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
    // A sequence cut off by the end of the input counts as malformed; this check also keeps the
    // reads below inside the buffer.
    if (i + len > n)
        return 0;
    if (s[i + 1] < lo || s[i + 1] > hi)
        return 0;
    for (int k = 2; k < len; ++k)
        if ((s[i + k] & 0xC0) != 0x80)
            return 0;
    return len;
}

// QString::fromUtf8 drops a byte-order mark at the start of what it is given;
// here it is a character like any other, so that no byte is lost.
QString fromUtf8KeepingBom(QByteArrayView bytes) {
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // The flag makes the decoder hand the mark over as U+FEFF. It matters in mid-text too:
    // decodeUtf8() starts a new run after each malformed byte, and a mark at the start of such a
    // run would vanish.
    QStringDecoder dec(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
    return dec.decode(bytes);
}

// Collects well-formed sequences into runs, decodes each run in one go and puts an escape between
// them. The bytes 41 E9 42 come out as "A", U+DCE9, "B", and encodeUtf8() gives the same three
// bytes back.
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
        out += fromUtf8KeepingBom(bytes.sliced(runStart, i - runStart));
        out += QChar(char16_t(kEscapeBase + s[i]));
        // Just the one bad byte is skipped, so a sound sequence that begins right after it is
        // still read.
        runStart = ++i;
    }
    // runStart is at least 1 after any escape, so 0 means that no byte was malformed and nothing
    // has been added to out.
    if (runStart == 0)
        return fromUtf8KeepingBom(bytes);
    out += fromUtf8KeepingBom(bytes.sliced(runStart, n - runStart));
    return out;
}

QByteArray encodeUtf8(QStringView text) {
    QByteArray out;
    out.reserve(text.size());
    qsizetype runStart = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // Units outside the escape range stay in the current run, which toUtf8() converts as a
        // whole.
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

// Reads in the system page. When Qt has no converter for that page, Latin-1 stands in, giving each
// byte the character of the same number; encode() falls back the same way, so the two stay in
// step.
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

bool isValidUtf8(QByteArrayView bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const qsizetype n = bytes.size();
    qsizetype i = 0;
    while (i < n) {
        // Plain ASCII eight bytes at a time.
        if (n - i >= 8 && isAscii(bytes.sliced(i, 8))) {
            i += 8;
            continue;
        }
        const int len = validSequence(s, i, n);
        if (len == 0)
            return false;
        i += len;
    }
    return true;
}

// A legacy code page. A single-byte page is a table both ways, so that every
// byte round-trips (one that the page leaves undefined is carried as an
// escape); a multi-byte page goes through Qt's codec line by line.
class LegacyPage {
public:
    explicit LegacyPage(QByteArray name) : name_(std::move(name)) {
        // Each byte is decoded alone, with a new decoder so that no state is left from the byte
        // before. The character is accepted when encoding it gives the same byte; where two bytes
        // from 0x80 up share a character, the one the encoder does not choose stays an escape.
        for (int b = 0; b < 256; ++b) {
            const char byte = char(b);
            QStringDecoder dec(name_.constData());
            const QString one = dec.decode(QByteArrayView(&byte, 1));
            // A lead byte gives nothing on its own: the page has multi-byte characters.
            if (one.isEmpty())
                singleByte_ = false;
            char16_t u = char16_t(kEscapeBase + b);
            if (!dec.hasError() && one.size() == 1 && one[0] != QChar::ReplacementCharacter &&
                !one[0].isSurrogate()) {
                QStringEncoder enc(name_.constData());
                const QByteArray back = enc.encode(one);
                if (!enc.hasError() && back.size() == 1 && back[0] == byte)
                    u = one[0].unicode();
            }
            // A byte below 0x80 that the page does not give back stands for itself.
            if (b < 0x80 && u == char16_t(kEscapeBase + b))
                u = char16_t(b);
            toText_[size_t(b)] = u;
            // Escapes stay out of the reverse table: encode() turns them into bytes itself, and
            // canWrite() has to see characters of the page alone.
            if (u < 0xDC80 || u > 0xDCFF)
                toByte_.insert(u, byte);
        }
    }

    const QByteArray& name() const { return name_; }

    // In a single-byte page each byte gives exactly one unit, so positions in the text and in the
    // bytes agree.
    QString decode(QByteArrayView bytes) const {
        if (!singleByte_)
            return decodeMulti(bytes);
        QString out(bytes.size(), Qt::Uninitialized);
        QChar* d = out.data();
        for (qsizetype i = 0; i < bytes.size(); ++i)
            d[i] = QChar(toText_[size_t(static_cast<unsigned char>(bytes[i]))]);
        return out;
    }

    // Escapes give their byte back; a character the page lacks gives nothing.
    std::optional<QByteArray> encode(QStringView text) const {
        QByteArray out;
        out.reserve(text.size());
        qsizetype runStart = 0;
        // Writes the units from runStart to end and reports false at the first character the page
        // lacks; encode() then gives up on the whole text, and the partly filled out is dropped.
        auto flush = [&](qsizetype end) {
            if (end <= runStart)
                return true;
            const QStringView run = text.sliced(runStart, end - runStart);
            if (singleByte_) {
                for (QChar c : run) {
                    const auto hit = toByte_.constFind(c.unicode());
                    if (hit == toByte_.cend())
                        return false;
                    out += *hit;
                }
                return true;
            }
            // Plain ASCII is written as it stands, as the lone bytes of a
            // multi-byte page are read; the rest goes through Qt's codec.
            for (qsizetype k = 0; k < run.size();) {
                qsizetype end = k;
                const bool ascii = run[k].unicode() < 0x80;
                while (end < run.size() && (run[end].unicode() < 0x80) == ascii)
                    ++end;
                const QStringView part = run.sliced(k, end - k);
                if (ascii) {
                    out += part.toLatin1();
                } else {
                    // A new encoder for each part keeps shift state or an error from leaking into
                    // the next one.
                    QStringEncoder enc(name_.constData());
                    out += enc.encode(part);
                    if (enc.hasError())
                        return false;
                }
                k = end;
            }
            return true;
        };
        for (qsizetype i = 0; i < text.size(); ++i) {
            const char16_t u = text[i].unicode();
            // The same test as in encodeUtf8(): a low surrogate that follows a high one belongs to
            // a pair and goes to the page as text.
            const bool escape = u >= 0xDC80 && u <= 0xDCFF &&
                                !(i > 0 && QChar::isHighSurrogate(text[i - 1].unicode()));
            if (!escape)
                continue;
            if (!flush(i))
                return std::nullopt;
            out += char(u - kEscapeBase);
            runStart = i + 1;
        }
        if (!flush(text.size()))
            return std::nullopt;
        return out;
    }

    // True when encode() would give bytes for the text.
    bool canWrite(QStringView text) const {
        if (!singleByte_)
            return encode(text).has_value();
        for (QChar c : text)
            if (!toByte_.contains(c.unicode()))
                return false;
        return true;
    }

private:
    // Decoded with Qt's codec when that gives the same bytes back; otherwise
    // every byte outside ASCII is carried as an escape, so nothing is lost.
    QString decodeMulti(QByteArrayView bytes) const {
        QStringDecoder dec(name_.constData());
        QString text = dec.decode(bytes);
        if (!dec.hasError()) {
            // The absence of a decoding error is not enough: bytes can decode without one and
            // still encode to others, and saving the text would then change the file. The
            // comparison makes such bytes take the path below.
            const std::optional<QByteArray> back = encode(text);
            if (back && *back == bytes)
                return text;
        }
        // Then every byte on its own: ASCII as itself, the rest as escapes.
        text.clear();
        for (char c : bytes) {
            const auto b = static_cast<unsigned char>(c);
            text += b < 0x80 ? QChar(char16_t(b)) : QChar(char16_t(kEscapeBase + b));
        }
        return text;
    }

    QByteArray name_;
    bool singleByte_ = true;
    std::array<char16_t, 256> toText_{};
    QHash<char16_t, char> toByte_;
};

namespace {

// One table a page, made when first asked for.
std::shared_ptr<const LegacyPage> pageNamed(const QByteArray& name) {
    static QMutex lock;
    static std::map<QByteArray, std::shared_ptr<const LegacyPage>> pages;
    // Held while a table is built as well, so two threads asking for a new page get the same one.
    // Entries are never removed, and a finished table is const, so it is read without the lock.
    const QMutexLocker hold(&lock);
    auto& page = pages[name];
    if (!page)
        page = std::make_shared<const LegacyPage>(name);
    return page;
}

const QByteArray kDefaultLegacyPage = QByteArrayLiteral("windows-1251");

// The settings value CodePage as it stands; empty when it is not set.
QByteArray codePageSetting() {
    const RegistryHive hive(hivePath());
    const auto v =
        hive.readValue(QStringLiteral("Software\\Korvalind"), QStringLiteral("CodePage"));
    if (!v)
        return QByteArray();
    // A page we cannot name would read and write the file in another one.
    if (v->type != REG_SZ && v->type != REG_EXPAND_SZ)
        throw Error("Invalid data type for '%s'", QStringLiteral("CodePage"));
    // The value counts up to its first NUL, or in full when it has none; blanks around the name
    // are dropped.
    const qsizetype zero = v->data.indexOf('\0');
    return v->data.first(zero < 0 ? v->data.size() : zero).trimmed();
}

} // namespace

QByteArray legacyPageName() {
    const QByteArray name = codePageSetting();
    if (name.isEmpty())
        return kDefaultLegacyPage;
    // Reading and writing both need the page, so a name that Qt knows in one direction alone is
    // refused too. The message decodes the name with decode() and not decodeSetting(), which would
    // come back here for the same name.
    if (!QStringDecoder(name.constData()).isValid() || !QStringEncoder(name.constData()).isValid())
        throw Error(Message::UnknownCodePage, {decode(name)});
    return name;
}

// On a UTF-8 system, bytes that are not valid UTF-8 are read as a whole in the legacy page. An
// unknown page name or a CodePage value of the wrong type makes this throw.
QString decodeSetting(QByteArrayView bytes) {
    if (systemPage().page != Page::Utf8 || isValidUtf8(bytes))
        return decode(bytes);
    return TextCodec::legacy(legacyPageName()).decode(bytes);
}

// Takes a file piece by piece, in order. Each piece is checked for UTF-8 on its own, so callers
// must not cut inside a sequence: C3 in one piece and A9 in the next would clear utf8 although C3
// A9 is valid.
void BytesKind::add(QByteArrayView piece) {
    // The first four bytes are enough for the longest mark, and may come from several pieces:
    // three from one and one from the next.
    if (start.size() < 4)
        start += piece.first(std::min<qsizetype>(4 - start.size(), piece.size()));
    size += piece.size();
    if (ascii && isAscii(piece))
        return;
    ascii = false;
    utf8 = utf8 && isValidUtf8(piece);
}

TextCodec TextCodec::forBytes(QByteArrayView bytes, const QString& file) {
    BytesKind kind;
    kind.add(bytes);
    return forKind(kind, file);
}

namespace {

enum class UnicodeMark { None, Utf16LE, Utf16BE, Utf32LE, Utf32BE };

UnicodeMark unicodeMark(QByteArrayView start) {
    // Tested before UTF-16 LE, whose mark FF FE is the beginning of this one. The length is given
    // because the view would otherwise end at the first NUL.
    if (start.startsWith(QByteArrayView("\xff\xfe\0\0", 4)))
        return UnicodeMark::Utf32LE;
    if (start.startsWith(QByteArrayView("\0\0\xfe\xff", 4)))
        return UnicodeMark::Utf32BE;
    if (start.startsWith("\xff\xfe"))
        return UnicodeMark::Utf16LE;
    if (start.startsWith("\xfe\xff"))
        return UnicodeMark::Utf16BE;
    return UnicodeMark::None;
}

// The form of Unicode a mark names, for the message that refuses it.
const char* unicodeName(UnicodeMark mark) {
    switch (mark) {
    case UnicodeMark::Utf16BE:
        return "UTF-16 BE";
    case UnicodeMark::Utf32LE:
        return "UTF-32 LE";
    case UnicodeMark::Utf32BE:
        return "UTF-32 BE";
    default:
        return "UTF-16 LE";
    }
}

} // namespace

// The mark decides first, whatever the system page. Without one, a system page other than UTF-8 is
// used as it is; on a UTF-8 system, ASCII and valid UTF-8 files keep the system page unless an
// ASCII file meets a CodePage setting, and the rest get the legacy page with UTF-8 lines allowed.
TextCodec TextCodec::forKind(const BytesKind& kind, const QString& file) {
    if (const UnicodeMark mark = unicodeMark(kind.start); mark != UnicodeMark::None) {
        if (mark != UnicodeMark::Utf16LE)
            throw Error(Message::UnknownUnicode, {file, QString::fromLatin1(unicodeName(mark))});
        // Units are two bytes and so is the mark, so a file of 7 bytes ends in half a unit.
        // textBytes() would drop that half without a word.
        if (kind.size % 2 != 0)
            throw Error(Message::CutShortUtf16, {file});
        TextCodec codec;
        codec.utf16_ = true;
        return codec;
    }
    if (systemPage().page != Page::Utf8)
        return TextCodec();
    if (kind.ascii) {
        // No letter tells the page: the one the user shares files in, if any.
        if (codePageSetting().isEmpty())
            return TextCodec();
    } else if (kind.utf8) {
        return TextCodec();
    }
    TextCodec codec = legacy(legacyPageName());
    codec.utf8Lines_ = true;
    return codec;
}

// Does not throw for a name Qt lacks but takes the default page; legacyPageName() is where an
// unknown setting is reported. The codec shares the table with others of the same page.
TextCodec TextCodec::legacy(const QByteArray& name) {
    TextCodec codec;
    const bool known =
        QStringDecoder(name.constData()).isValid() && QStringEncoder(name.constData()).isValid();
    codec.page_ = pageNamed(known ? name : kDefaultLegacyPage);
    return codec;
}

QByteArray TextCodec::name() const {
    if (utf16_)
        return QByteArrayLiteral("UTF-16LE");
    return page_ ? page_->name() : systemPage().name;
}

namespace {

// Writes c as UTF-8 at out; returns the end.
char* putUtf8(char* out, char32_t c) {
    if (c < 0x80) {
        *out++ = char(c);
    } else if (c < 0x800) {
        *out++ = char(0xC0 | (c >> 6));
        *out++ = char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = char(0xE0 | (c >> 12));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    } else {
        *out++ = char(0xF0 | (c >> 18));
        *out++ = char(0x80 | ((c >> 12) & 0x3F));
        *out++ = char(0x80 | ((c >> 6) & 0x3F));
        *out++ = char(0x80 | (c & 0x3F));
    }
    return out;
}

// UTF-16 units as text bytes: UTF-8, a lone surrogate in the three bytes UTF-8
// would give its value, so that every unit comes back. A unit is at most three
// bytes, a pair four.
template <class UnitAt> QByteArray textBytesOf(qsizetype units, UnitAt unitAt) {
    // The lone unit D83D becomes ED A0 BD, which is not valid UTF-8 but which unitsOf() reads
    // back; the pair D83D DE00 becomes F0 9F 98 80.
    QByteArray out(units * 3, Qt::Uninitialized);
    char* o = out.data();
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t u = unitAt(i);
        if (u < 0x80)
            *o++ = char(u);
        else if (QChar::isHighSurrogate(u) && i + 1 < units && QChar::isLowSurrogate(unitAt(i + 1)))
            o = putUtf8(o, QChar::surrogateToUcs4(u, unitAt(++i)));
        else
            o = putUtf8(o, u);
    }
    out.truncate(o - out.data());
    return out;
}

// Text bytes back as UTF-16 units; a byte that begins no sequence (none that
// textBytesOf gives) is U+FFFD.
QString unitsOf(QByteArrayView text) {
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const qsizetype n = text.size();
    // One unit per byte is room enough: even a four-byte sequence gives no more than two units.
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n;) {
        const unsigned char c = s[i];
        if (c < 0x80) {
            *o++ = QChar(char16_t(c));
            ++i;
            continue;
        }
        const int len = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
        bool whole = len > 0 && i + len <= n;
        for (int k = 1; whole && k < len; ++k)
            whole = (s[i + k] & 0xC0) == 0x80;
        if (!whole) {
            *o++ = QChar::ReplacementCharacter;
            ++i;
            continue;
        }
        // The shift leaves the payload bits of the lead byte: 1F, 0F or 07 for two, three or four
        // bytes. D0 96 gives 10, then 10 << 6 | 16 = U+0416.
        char32_t cp = c & (0x7F >> len);
        for (int k = 1; k < len; ++k)
            cp = (cp << 6) | (s[i + k] & 0x3F);
        if (cp >= 0x10000) {
            *o++ = QChar(QChar::highSurrogate(cp));
            *o++ = QChar(QChar::lowSurrogate(cp));
        } else {
            *o++ = QChar(char16_t(cp));
        }
        i += len;
    }
    out.truncate(o - out.constData());
    return out;
}

const QByteArrayView kUtf16Mark("\xff\xfe");

} // namespace

// Drops the mark and turns little-endian units into text bytes: FF FE 16 04 becomes D0 96. In
// other codecs the file's bytes are the text bytes already.
QByteArray TextCodec::textBytes(const QByteArray& file) const {
    if (!utf16_)
        return file;
    const QByteArrayView units = QByteArrayView(file).sliced(std::min<qsizetype>(2, file.size()));
    return textBytesOf(units.size() / 2, [&units](qsizetype i) {
        return char16_t(static_cast<unsigned char>(units[2 * i]) |
                        static_cast<unsigned char>(units[2 * i + 1]) << 8);
    });
}

// The reverse of textBytes(). Pass whole for a complete file, which then begins with the mark; for
// a piece that goes inside one, a mark would end up in the middle of the text.
QByteArray TextCodec::fileBytes(QByteArrayView text, bool whole) const {
    if (!utf16_)
        return text.toByteArray();
    const QString units = unitsOf(text);
    QByteArray out;
    out.reserve((whole ? kUtf16Mark.size() : 0) + 2 * units.size());
    if (whole)
        out += kUtf16Mark;
    for (QChar u : units) {
        out += char(u.unicode() & 0xFF);
        out += char(u.unicode() >> 8);
    }
    return out;
}

// Maps a position in the text bytes to one in the file, mark included. Lead bytes are counted as
// units, two for a four-byte sequence, so at has to lie between characters: after "a" and U+0416,
// at = 3 gives 2 units and the offset 2 + 4 = 6.
qint64 TextCodec::fileOffset(QByteArrayView text, qsizetype at) const {
    if (!utf16_)
        return at;
    qint64 units = 0;
    for (const char c : text.first(at)) {
        const auto b = static_cast<unsigned char>(c);
        if ((b & 0xC0) != 0x80)
            units += b >= 0xF0 ? 2 : 1;
    }
    return kUtf16Mark.size() + 2 * units;
}

// The text of a line that is taken as UTF-8 within a legacy file, or nothing when the page is to
// read it. In windows-1251, D0 96 is taken as U+0416, which the page has; C3 A9 would be U+00E9,
// which it lacks, so those bytes are read as two characters of the page.
std::optional<QString> TextCodec::utf8Reading(QByteArrayView line) const {
    if (!utf8Lines_ || isAscii(line) || !isValidUtf8(line))
        return std::nullopt;
    QString text = decodeUtf8(line);
    if (!page_->canWrite(text))
        return std::nullopt;
    return text;
}

// The codec to read and write one line with, so that an edited line keeps its encoding. An ASCII
// line gets the page, and so do letters added to it.
TextCodec TextCodec::lineCodec(QByteArrayView line) const {
    if (!utf8Lines_)
        return *this;
    return utf8Reading(line) ? TextCodec() : page();
}

TextCodec TextCodec::page() const {
    TextCodec codec = *this;
    codec.utf8Lines_ = false;
    return codec;
}

// In a file of mixed lines, EF BB BF could also be three characters of the page, so the rest of
// the first line decides: with D0 96 after it the mark counts as 3 bytes, with a lone C6 as 0.
qsizetype TextCodec::markLength(QByteArrayView bytes) const {
    const QByteArrayView mark("\xEF\xBB\xBF");
    if (utf16_ || !bytes.startsWith(mark) || (page_ && !utf8Lines_))
        return 0;
    if (!page_)
        return mark.size();
    qsizetype end = mark.size();
    while (end < bytes.size() && bytes[end] != '\r' && bytes[end] != '\n')
        ++end;
    // The mark is left out of the test because U+FEFF is not in a page such as windows-1251, and
    // utf8Reading() would then refuse the line.
    const QByteArrayView first = bytes.sliced(mark.size(), end - mark.size());
    return isAscii(first) || utf8Reading(first) ? mark.size() : 0;
}

// For UTF-16 the input is what textBytes() gave, not the bytes of the file.
QString TextCodec::decode(QByteArrayView bytes) const {
    if (utf16_)
        return unitsOf(bytes);
    if (!page_)
        return platform::decode(bytes);
    if (isAscii(bytes))
        return QString::fromLatin1(bytes);
    if (!utf8Lines_)
        return page_->decode(bytes);
    QString out;
    out.reserve(bytes.size());
    const auto isBreak = [](char c) { return c == '\r' || c == '\n'; };
    // Each line is judged alone, and its CR and LF bytes are copied unchanged, so blank lines and
    // mixed line ends survive.
    for (qsizetype i = 0, n = bytes.size(); i < n;) {
        qsizetype end = i;
        while (end < n && !isBreak(bytes[end]))
            ++end;
        const QByteArrayView line = bytes.sliced(i, end - i);
        if (const auto text = utf8Reading(line))
            out += *text;
        else
            out += page_->decode(line);
        for (i = end; i < n && isBreak(bytes[i]); ++i)
            out += QLatin1Char(bytes[i]);
    }
    return out;
}

// Writes in the page even when lines may be UTF-8; text for such a line goes through the codec
// that lineCodec() returned for it.
QByteArray TextCodec::encode(QStringView text) const {
    if (utf16_)
        return textBytesOf(text.size(), [&text](qsizetype i) { return text[i].unicode(); });
    if (!page_)
        return platform::encode(text);
    if (auto bytes = page_->encode(text))
        return *bytes;
    // Reached when the page lacks some character. Each one is then tried alone and replaced by a
    // question mark if it fails, so "a" and U+00E9 in windows-1251 give "a?". encodeOrThrow() is
    // for callers that must not lose text this way.
    QString kept;
    for (QChar c : text)
        kept += page_->encode(QStringView(&c, 1)) ? c : QLatin1Char('?');
    return page_->encode(kept).value_or(QByteArray());
}

// Finds the first character the page cannot write, for the message of encodeOrThrow(). Codecs
// without a legacy page, the system page and UTF-16, report none.
std::optional<QString> TextCodec::unencodable(QStringView text) const {
    if (!page_ || page_->encode(text))
        return std::nullopt;
    for (qsizetype i = 0; i < text.size(); ++i) {
        // A pair is tested and reported as one character; its low half alone could pass for an
        // escape.
        const qsizetype len = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
        const QStringView one = text.sliced(i, len);
        if (!page_->encode(one))
            return one.toString();
        i += len - 1;
    }
    return std::nullopt;
}

QByteArray TextCodec::encodeOrThrow(QStringView text) const {
    if (const auto c = unencodable(text))
        throw Error(Message::NoSuchCharacter, {*c, QString::fromLatin1(name())});
    return encode(text);
}

} // namespace kv::platform
