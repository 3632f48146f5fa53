/*
 * Sets one key in one section of an INI-style file and carries the other lines over byte for byte.
 * writePrivateProfileString checks the fields, reads the old bytes, has applyProfileString work
 * out the new ones and hands these to replaceFileAtomically. applyProfileString touches no file:
 * it walks the lines as offsets into the old bytes, so one splice at those offsets makes the
 * result.
 */
#include "platform/ProfileWriter.h"

#include "core/Error.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"

#include <QFileInfo>

#include <cstring>
#include <initializer_list>
#include <optional>

namespace kv::platform {

namespace {

const QByteArrayView kCrLf("\r\n");

struct Line {
    qsizetype begin; // first byte of the text
    qsizetype end;   // first byte of the line end (or of the next line when it has none)
    qsizetype next;  // first byte of the next line
    bool hasLineEnd() const { return next > end; }
};

// Walks the lines of the file: CR LF, LF and a lone CR each end a line, as the
// loaders read them. Each byte is searched once for CR and once for LF.
class LineReader {
public:
    // Only a view is kept, so the bytes must outlive the reader and the texts it returns.
    explicit LineReader(QByteArrayView bytes) : bytes_(bytes) {}

    std::optional<Line> next() {
        if (pos_ >= bytes_.size())
            return std::nullopt;
        const qsizetype cr = nextOf('\r', cr_), lf = nextOf('\n', lf_);
        Line line{pos_, std::min(cr, lf), 0};
        line.next = line.end == bytes_.size() ? line.end : line.end + 1;
        if (line.end == cr && cr + 1 == lf)
            ++line.next;
        pos_ = line.next;
        return line;
    }

    QByteArrayView text(const Line& line) const {
        return bytes_.sliced(line.begin, line.end - line.begin);
    }

private:
    // A position found earlier stays the nearest one until the reader has moved past it, so the
    // search is repeated only then. The starting value -1 forces the first search, and the size of
    // the text stands for "none left", which is never searched for again.
    qsizetype nextOf(char c, qsizetype& cached) const {
        if (cached < pos_) {
            const void* hit = std::memchr(bytes_.data() + pos_, c, size_t(bytes_.size() - pos_));
            cached = hit ? static_cast<const char*>(hit) - bytes_.data() : bytes_.size();
        }
        return cached;
    }

    QByteArrayView bytes_;
    qsizetype pos_ = 0;
    qsizetype cr_ = -1;
    qsizetype lf_ = -1;
};

bool isBlank(char c) { return c == ' ' || c == '\t'; }

QByteArrayView trimBlanks(QByteArrayView s) {
    qsizetype b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.sliced(b, e - b);
}

bool isAscii(QByteArrayView s) {
    for (char c : s)
        if (static_cast<unsigned char>(c) >= 0x80)
            return false;
    return true;
}

char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c; }

bool asciiEqualNoCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A section or key name as asked for, matched without regard to case and to
// blanks around it. Plain ASCII is compared byte by byte; anything else as text.
class Name {
public:
    // The name is a view too: the caller's bytes must live as long as this object.
    explicit Name(QByteArrayView raw) : bytes_(trimBlanks(raw)), ascii_(isAscii(bytes_)) {}

    bool matches(QByteArrayView candidate) const {
        candidate = trimBlanks(candidate);
        if (ascii_ && isAscii(candidate))
            return asciiEqualNoCase(bytes_, candidate);
        // Beyond ASCII, upper and lower case depend on the code page, so both sides are decoded
        // before they are compared.
        return textOf().compare(decode(candidate), Qt::CaseInsensitive) == 0;
    }

private:
    const QString& textOf() const {
        // Decoded at the first comparison that needs it and kept, as one name is held against many
        // lines.
        if (!text_)
            text_ = decode(bytes_);
        return *text_;
    }

    // Declared before ascii_, which the constructor computes from the trimmed bytes.
    QByteArrayView bytes_;
    bool ascii_;
    mutable std::optional<QString> text_;
};

// "[name]", blanks allowed around the brackets and the name.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    const QByteArrayView t = trimBlanks(line);
    // The size test comes first because front() and back() need a non-empty view. "[]" passes and
    // gives an empty name.
    if (t.size() < 2 || t.front() != '[' || t.back() != ']')
        return std::nullopt;
    return t.sliced(1, t.size() - 2);
}

// The text before the first "=", or nothing for a line without one.
std::optional<QByteArrayView> keyName(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    // Blanks before the "=" stay in the result, as Name trims them; "a=b=c" gives "a".
    return line.first(eq);
}

QByteArray recordLine(QByteArrayView key, QByteArrayView value) {
    QByteArray out;
    out.reserve(key.size() + value.size() + 3);
    out.append(key).append('=').append(value).append(kCrLf);
    return out;
}

// Puts `insert` in place of the bytes [from, to); with from equal to to nothing is removed and it
// is a plain insertion.
QByteArray spliced(QByteArrayView file, qsizetype from, qsizetype to, QByteArrayView insert) {
    QByteArray out;
    out.reserve(file.size() - (to - from) + insert.size());
    out.append(file.first(from)).append(insert).append(file.sliced(to));
    return out;
}

bool holdsAny(const QString& s, std::initializer_list<char16_t> chars) {
    for (char16_t c : chars)
        if (s.contains(QChar(c)))
            return true;
    return false;
}

// Refuses what would not read back as the same record. A line break in a value would start a line
// of its own, and a key "a=b" would be read as "a", so a later write would not find it and would
// add another line. A value may hold "=", since only the first one on a line divides it.
void checkFields(const QString& section, const QString& key, const QString& value) {
    if (section.isEmpty())
        throw Error(QStringLiteral("The section name is empty"));
    if (holdsAny(section, {u'\r', u'\n', u'\0', u']'}))
        throw Error(QStringLiteral("The section name must not hold a line break, a zero "
                                   "character or \"]\""));
    if (key.isEmpty())
        throw Error(QStringLiteral("The login is empty"));
    if (holdsAny(key, {u'\r', u'\n', u'\0', u'='}))
        throw Error(QStringLiteral("The login must not hold a line break, a zero character "
                                   "or \"=\""));
    if (holdsAny(value, {u'\r', u'\n', u'\0'}))
        throw Error(QStringLiteral("The password must not hold a line break or a zero "
                                   "character"));
}

// The file's bytes, or nothing when it does not exist yet (it is created then).
QByteArray currentBytes(const QString& file) {
    const QFileInfo info(file);
    // exists() follows links, so a link that leads nowhere needs its own test to keep it from
    // passing as a new file.
    if (!info.exists() && !info.isSymLink())
        return {};
    try {
        return readWholeFile(file);
    } catch (const Error&) {
        // An unreadable file must stop the write: taken as empty, it would be replaced by the new
        // record alone.
        throw Error("Unable to write to %s", file);
    }
}

} // namespace

// Returns the file's bytes with the record set. The first matching key in the first matching
// section has its line replaced; failing that, the record is added to that section, or a new
// section is added at the end. An empty file with section s, key k and value v becomes "[s]", CR
// LF, "k=v", CR LF.
QByteArray applyProfileString(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                              QByteArrayView value) {
    const Name wantedSection(section), wantedKey(key);
    LineReader reader(file);
    std::optional<Line> insertAfter; // the section's header or its last non-empty line
    bool inSection = false;
    while (const std::optional<Line> line = reader.next()) {
        const QByteArrayView text = reader.text(*line);
        // Headers are tested before keys, so "[a=b]" is a section and not a key.
        if (const auto name = sectionName(text)) {
            // The next header ends the search, even one that repeats the same name.
            if (inSection)
                break;
            if (wantedSection.matches(*name)) {
                inSection = true;
                insertAfter = line;
            }
            continue;
        }
        if (!inSection)
            continue;
        // The whole line goes, its line end included: the key takes the spelling asked for and the
        // line now ends in CR LF.
        if (const auto name = keyName(text); name && wantedKey.matches(*name))
            return spliced(file, line->begin, line->next, recordLine(key, value));
        // Blank lines do not move the insertion point, so a new record lands above the gap before
        // the next section. In "[a]", "x=1", an empty line and "[b]", each ended by CR LF, it goes
        // in at offset 10, right after "x=1".
        if (!trimBlanks(text).isEmpty())
            insertAfter = line;
    }

    QByteArray insert;
    qsizetype at = file.size();
    if (insertAfter) {
        at = insertAfter->next;
        // Only the file's last line can lack a line end; without this one the record would be
        // joined to it.
        if (!insertAfter->hasLineEnd())
            insert.append(kCrLf);
    } else {
        if (!file.isEmpty() && file.back() != '\n' && file.back() != '\r')
            insert.append(kCrLf);
        insert.append('[').append(section).append(']').append(kCrLf);
    }
    insert.append(recordLine(key, value));
    return spliced(file, at, at, insert);
}

void writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    // Checked before the file is read, so a refused field leaves it untouched.
    checkFields(section, key, value);
    if (file.isEmpty())
        throw Error("Unable to write to %s", file);
    const QByteArray before = currentBytes(file);
    // The fields are encoded to the system's page first, as they are compared with and inserted
    // among the file's raw bytes.
    const QByteArray after = applyProfileString(before, encode(section), encode(key), encode(value));
    if (!replaceFileAtomically(file, after))
        throw Error("Unable to write to %s", file);
}

} // namespace kv::platform
