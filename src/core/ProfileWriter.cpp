#include "core/ProfileWriter.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <vector>

namespace kv {

using platform::decode;
using platform::encode;
using platform::FileLock;
using platform::replaceFile;
using platform::TextCodec;

namespace {

const QByteArrayView kCrLf("\r\n");

char asciiLower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c + ('a' - 'A')) : c;
}

bool asciiEqualNoCase(QByteArrayView a, QByteArrayView b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (asciiLower(a[i]) != asciiLower(b[i]))
            return false;
    return true;
}

// A section or key name as asked for, matched without regard to case and to
// blanks around it. Plain ASCII is compared byte by byte; anything else as text,
// the candidate read as the list reads its line.
class Name {
public:
    Name(QByteArrayView raw, const TextCodec& codec)
        : bytes_(trimBlanks(raw)), ascii_(isAscii(bytes_)), codec_(codec) {}

    bool matches(QByteArrayView candidate, QByteArrayView line) const {
        candidate = trimBlanks(candidate);
        if (ascii_ && isAscii(candidate))
            return asciiEqualNoCase(bytes_, candidate);
        const QString text = codec_.lineCodec(line).decode(candidate);
        return textOf().compare(text, Qt::CaseInsensitive) == 0;
    }

private:
    // The name is in the page the file is written in.
    const QString& textOf() const {
        if (!text_)
            text_ = codec_.page().decode(bytes_);
        return *text_;
    }

    QByteArrayView bytes_;
    bool ascii_;
    const TextCodec& codec_;
    mutable std::optional<QString> text_;
};

// A section line, as the platform's profile reader takes it: "[" after any
// blanks, the name up to the last "]" on the line; text after it ("[A] ;note")
// is no part of the name.
std::optional<QByteArrayView> sectionName(QByteArrayView line) {
    const QByteArrayView t = trimBlanks(line);
    if (t.isEmpty() || t.front() != '[')
        return std::nullopt;
    const qsizetype close = t.lastIndexOf(']');
    if (close < 1)
        return std::nullopt;
    return t.sliced(1, close - 1);
}

const QByteArrayView kUtf8Bom("\xEF\xBB\xBF");

// The text before the first "=", or nothing for a line without one.
std::optional<QByteArrayView> keyName(QByteArrayView line) {
    const qsizetype eq = line.indexOf('=');
    if (eq < 0)
        return std::nullopt;
    return line.first(eq);
}

QByteArray recordLine(QByteArrayView key, QByteArrayView value) {
    QByteArray out;
    out.reserve(key.size() + value.size() + 3);
    out.append(key).append('=').append(value).append(kCrLf);
    return out;
}

// Where the record goes: the key's line in the first section of that name, or
// else that section's header or last non-empty line (blank lines that follow
// stay below the new record); neither when the section is missing.
struct Place {
    std::optional<LineSpan> header; // the section's line, a mark before it included
    QByteArray headerText;          // that line as it stands, without the mark
    std::optional<LineSpan> keyLine;
    QByteArray keyText; // the key's line as it stands
    std::optional<LineSpan> sectionEnd;
};

// Looks for the place line by line, the lines given in the file's order.
class PlaceFinder {
public:
    PlaceFinder(QByteArrayView section, QByteArrayView key, const TextCodec& codec)
        : wantedSection_(section, codec), wantedKey_(key, codec) {}

    // A line and its place in the file; true once the place is known.
    bool take(const LineSpan& line, QByteArrayView text) {
        // A byte-order mark before the first line is no part of it.
        if (line.begin == 0 && text.startsWith(kUtf8Bom))
            text = text.sliced(kUtf8Bom.size());
        if (const auto name = sectionName(text)) {
            if (inSection_)
                return true;
            if (wantedSection_.matches(*name, text)) {
                inSection_ = true;
                place_.header = place_.sectionEnd = line;
                place_.headerText = text.toByteArray();
            }
        } else if (inSection_) {
            if (const auto name = keyName(text); name && wantedKey_.matches(*name, text)) {
                place_.keyLine = line;
                place_.keyText = text.toByteArray();
                return true;
            }
            if (!trimBlanks(text).isEmpty())
                place_.sectionEnd = line;
        }
        return false;
    }
    const Place& place() const { return place_; }
    // Until the section is found, only section lines count.
    bool seeksSection() const { return !inSection_; }

private:
    const Name wantedSection_, wantedKey_;
    Place place_;
    bool inSection_ = false;
};

// The start of the next line at or after `from` that may be a section line
// ("[" after blanks), or the text's size. `from` is a line start.
qsizetype nextSectionLine(QByteArrayView text, qsizetype from) {
    for (qsizetype at = from; at < text.size();) {
        const void* hit = std::memchr(text.data() + at, '[', size_t(text.size() - at));
        if (!hit)
            break;
        const qsizetype open = static_cast<const char*>(hit) - text.data();
        qsizetype start = open;
        while (start > from && isBlank(text[start - 1]))
            --start;
        if (start == from || text[start - 1] == '\n' || text[start - 1] == '\r')
            return start;
        at = open + 1;
    }
    return text.size();
}

// Gives the finder the lines of `text`, which begins at `at` in the file with
// a line of its own; the lines before the section are skipped over, as only
// section lines among them count. True once the place is known.
bool findIn(QByteArrayView text, qsizetype at, PlaceFinder& finder) {
    LineBreaks lines(text);
    while (true) {
        // The first line of the file is read whole: a byte-order mark may stand before its "[".
        if (finder.seeksSection() && at + lines.position() > 0)
            lines.skipTo(nextSectionLine(text, lines.position()));
        const std::optional<LineSpan> line = lines.next();
        if (!line)
            return false;
        const LineSpan inFile{at + line->begin, at + line->end, at + line->next};
        if (finder.take(inFile, lines.text(*line)))
            return true;
    }
}

// One change to the file: [from, to) becomes `insert`.
struct Change {
    qsizetype from = 0, to = 0;
    QByteArray insert;
};
// The changes of one write, in the file's order.
using Edit = std::vector<Change>;

// What the file's end is: its size and its last byte.
struct FileEnd {
    qsizetype size = 0;
    char last = '\0';
};

// Part of a line of a file written in its legacy page, in that page: a line
// read as UTF-8 there (this program's own, or pasted) goes into the page when
// it is written to, so that the Windows program reads it as this one does.
// Nothing when the line is in the page already.
std::optional<QByteArray> intoPage(QByteArrayView part, QByteArrayView line,
                                   const TextCodec& codec) {
    const TextCodec read = codec.lineCodec(line);
    if (read.isLegacy() == codec.isLegacy())
        return std::nullopt;
    return codec.encodeOrThrow(read.decode(part));
}

Change recordChange(const Place& place, FileEnd end, QByteArrayView section, QByteArrayView key,
                    QByteArrayView value, const TextCodec& codec) {
    // Only the value changes: the stored name keeps its spelling and its
    // blanks, as a login is often case-sensitive where it is used.
    if (place.keyLine) {
        const QByteArrayView stored = *keyName(place.keyText);
        const QByteArray name =
            intoPage(stored, place.keyText, codec).value_or(stored.toByteArray());
        return {place.keyLine->begin, place.keyLine->next, recordLine(name, value)};
    }
    Change change{end.size, end.size, {}};
    if (const auto& after = place.sectionEnd) {
        change.from = change.to = after->next;
        if (!after->hasLineEnd())
            change.insert.append(kCrLf);
    } else {
        if (end.size > 0 && end.last != '\n' && end.last != '\r')
            change.insert.append(kCrLf);
        change.insert.append('[').append(section).append(']').append(kCrLf);
    }
    change.insert.append(recordLine(key, value));
    return change;
}

// The record, and the section's line when it is not in the file's page (a
// header pasted in UTF-8 into a file of the Windows program's): else the
// Windows program would not find the section, and start another of that name.
Edit editAt(const Place& place, FileEnd end, QByteArrayView section, QByteArrayView key,
            QByteArrayView value, const TextCodec& codec) {
    Edit edit;
    if (place.header)
        if (auto header = intoPage(place.headerText, place.headerText, codec))
            edit.push_back({place.header->begin, place.header->end, std::move(*header)});
    edit.push_back(recordChange(place, end, section, key, value, codec));
    return edit;
}

bool holdsAny(const QString& s, std::initializer_list<char16_t> chars) {
    for (char16_t c : chars)
        if (s.contains(QChar(c)))
            return true;
    return false;
}

// Names are matched with their blanks trimmed, so a name of blanks only is as
// empty as no name: it would find, and replace, the line of an empty name.
bool blankOnly(const QString& s) {
    for (QChar c : s)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

void checkFields(const QString& section, const QString& key, const QString& value) {
    if (blankOnly(section))
        throw Error(Message::EmptySection);
    if (holdsAny(section, {u'\r', u'\n', u'\0', u']'}))
        throw Error(Message::BadSection);
    if (blankOnly(key))
        throw Error(Message::EmptyLogin);
    if (holdsAny(key, {u'\r', u'\n', u'\0', u'='}))
        throw Error(Message::BadLogin);
    if (holdsAny(value, {u'\r', u'\n', u'\0'}))
        throw Error(Message::BadPassword);
}

// The file, open to be read in blocks, or nothing when it does not exist yet
// (it is created then).
std::optional<platform::FileBlocks> openCurrent(const QString& file) {
    if (!platform::pathExists(file))
        return std::nullopt;
    return platform::openWholeFile(file);
}

// The three fields in the file's page.
struct Fields {
    Fields(const TextCodec& codec, const QString& section, const QString& key, const QString& value)
        : section(codec.encodeOrThrow(section)), key(codec.encodeOrThrow(key)),
          value(codec.encodeOrThrow(value)) {}
    QByteArray section, key, value;
};

struct Scan {
    TextCodec codec;
    FileEnd end;
    Place place;
};

// The file is read a block at a time and never held whole. One pass gives its
// page, its end and the place of the record as the system's page finds it;
// only a file in a legacy page is read a second time for the place.
Scan scanFile(platform::FileBlocks& blocks, const Fields& plain, const QString& file) {
    platform::BytesKind kind;
    Scan scan;
    PlaceFinder finder(plain.section, plain.key, scan.codec);
    bool found = false;
    while (const auto block = blocks.next()) {
        kind.add(*block);
        scan.end = {qsizetype(blocks.offset() + block->size()), block->back()};
        found = found || findIn(*block, qsizetype(blocks.offset()), finder);
    }
    scan.place = finder.place();
    scan.codec = TextCodec::forKind(kind, file);
    return scan;
}

Place scanPlace(platform::FileBlocks& blocks, const Fields& fields, const TextCodec& codec) {
    blocks.rewind();
    PlaceFinder finder(fields.section, fields.key, codec);
    while (const auto block = blocks.next())
        if (findIn(*block, qsizetype(blocks.offset()), finder))
            return finder.place();
    return finder.place();
}

// The edit of a file held whole.
Edit editOf(QByteArrayView file, QByteArrayView section, QByteArrayView key, QByteArrayView value,
            const TextCodec& codec) {
    PlaceFinder finder(section, key, codec);
    findIn(file, 0, finder);
    const FileEnd end{file.size(), file.isEmpty() ? '\0' : file.back()};
    return editAt(finder.place(), end, section, key, value, codec);
}

// A UTF-16 file's lines are not told by its bytes: it is read whole, as its
// text bytes, and the edit made there goes into the file's units.
Edit utf16Edit(platform::FileBlocks& blocks, const Fields& fields, const TextCodec& codec) {
    const QByteArray text = codec.textBytes(blocks.whole());
    Edit edit = editOf(text, fields.section, fields.key, fields.value, codec);
    for (Change& change : edit) {
        change.from = codec.fileOffset(text, change.from);
        change.to = codec.fileOffset(text, change.to);
        change.insert = codec.fileBytes(change.insert, false);
    }
    return edit;
}

void writeRecord(const QString& section, const QString& key, const QString& value,
                 const QString& file) {
    FileLock lock(file, FileLock::Missing::Create);
    std::optional<platform::FileBlocks> blocks = openCurrent(file);
    const Fields plain(TextCodec(), section, key, value);
    Scan scan = blocks ? scanFile(*blocks, plain, file) : Scan{TextCodec::forBytes({}), {}, {}};
    const TextCodec& codec = scan.codec;
    const Fields fields(codec, section, key, value);
    if (codec.isLegacy() && scan.end.size > 0)
        scan.place = scanPlace(*blocks, fields, codec);
    const Edit edit = codec.isUtf16() ? utf16Edit(*blocks, fields, codec)
                                      : editAt(scan.place, scan.end, fields.section, fields.key,
                                               fields.value, codec);
    platform::Splice splice;
    if (blocks)
        splice = {blocks->fd(), scan.end.size, {}};
    for (const Change& change : edit)
        splice.stretches.push_back({change.from, change.to, change.insert});
    // A write in place keeps a copy first, so that a crash in its middle loses nothing.
    replaceFile(file, splice, platform::FileMode::OwnerOnly, platform::KeepCopy::BeforeInPlace);
    lock.keep();
}

} // namespace

void writePrivateProfileString(const QString& section, const QString& key, const QString& value,
                               const QString& file) {
    checkFields(section, key, value);
    // Whatever of the file's access fails, the writer says it in its own words.
    try {
        if (file.isEmpty())
            throw platform::FileError(platform::FileOp::Profile, ENOENT, file);
        writeRecord(section, key, value, file);
    } catch (const platform::FileError& e) {
        throw platform::FileError(platform::FileOp::Profile, e.errorNumber(), file);
    }
}

} // namespace kv
