#include "core/ProfileWriter.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"

#include <QFileInfo>

#include <initializer_list>
#include <optional>

namespace kv {

using platform::decode;
using platform::encode;
using platform::FileLock;
using platform::readWholeFile;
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

QByteArray spliced(QByteArrayView file, qsizetype from, qsizetype to, QByteArrayView insert) {
    QByteArray out;
    out.reserve(file.size() - (to - from) + insert.size());
    out.append(file.first(from)).append(insert).append(file.sliced(to));
    return out;
}

// Where the record goes: the key's line in the first section of that name, or
// else that section's header or last non-empty line (blank lines that follow
// stay below the new record); neither when the section is missing.
struct Place {
    std::optional<LineSpan> keyLine;
    std::optional<LineSpan> sectionEnd;
};

Place findPlace(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                const TextCodec& codec) {
    const Name wantedSection(section, codec), wantedKey(key, codec);
    LineBreaks lines(file);
    Place place;
    bool inSection = false;
    while (const std::optional<LineSpan> line = lines.next()) {
        QByteArrayView text = lines.text(*line);
        // A byte-order mark before the first line is no part of it.
        if (line->begin == 0 && text.startsWith(kUtf8Bom))
            text = text.sliced(kUtf8Bom.size());
        if (const auto name = sectionName(text)) {
            if (inSection)
                break;
            if (wantedSection.matches(*name, text)) {
                inSection = true;
                place.sectionEnd = line;
            }
        } else if (inSection) {
            if (const auto name = keyName(text); name && wantedKey.matches(*name, text)) {
                place.keyLine = line;
                break;
            }
            if (!trimBlanks(text).isEmpty())
                place.sectionEnd = line;
        }
    }
    return place;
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

// The file's bytes, or nothing when it does not exist yet (it is created then).
QByteArray currentBytes(const QString& file) {
    if (!platform::pathExists(file))
        return {};
    try {
        return readWholeFile(file);
    } catch (const platform::FileTooLarge&) {
        throw;
    } catch (const Error&) {
        throw Error("Unable to write to %s", file);
    }
}

} // namespace

QByteArray applyProfileString(QByteArrayView file, QByteArrayView section, QByteArrayView key,
                              QByteArrayView value, const TextCodec& codec) {
    const Place place = findPlace(file, section, key, codec);
    // Only the value changes: the stored name keeps its spelling and its
    // blanks, as a login is often case-sensitive where it is used. A name
    // read as UTF-8 in a file written in its legacy page goes into that page,
    // so that the whole line is in one.
    if (place.keyLine) {
        const QByteArrayView line =
            file.sliced(place.keyLine->begin, place.keyLine->end - place.keyLine->begin);
        const QByteArrayView stored = *keyName(line);
        const TextCodec read = codec.lineCodec(line);
        const QByteArray name = read.isLegacy() == codec.isLegacy()
                                    ? stored.toByteArray()
                                    : codec.encode(read.decode(stored));
        return spliced(file, place.keyLine->begin, place.keyLine->next, recordLine(name, value));
    }

    QByteArray insert;
    qsizetype at = file.size();
    if (const auto& after = place.sectionEnd) {
        at = after->next;
        if (!after->hasLineEnd())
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
    checkFields(section, key, value);
    if (file.isEmpty())
        throw Error("Unable to write to %s", file);
    FileLock lock(file, FileLock::Missing::Create);
    const QByteArray before = currentBytes(file);
    const TextCodec codec = TextCodec::forBytes(before);
    const QByteArray after =
        applyProfileString(before, codec.encodeOrThrow(section), codec.encodeOrThrow(key),
                           codec.encodeOrThrow(value), codec);
    // A write in place keeps a copy first, so that a crash in its middle loses nothing.
    if (!replaceFile(file, after, platform::FileMode::OwnerOnly, nullptr,
                     platform::KeepCopy::BeforeInPlace))
        throw Error("Unable to write to %s", file);
    lock.keep();
}

} // namespace kv
