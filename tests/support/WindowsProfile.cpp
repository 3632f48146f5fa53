/*
 * Reads and changes one value in the bytes of a profile file, using Qt's decoders alone. Each call
 * decodes the whole file into lines, finds the section's span and then the key's line inside it;
 * writeValue() changes the lines and encodes them all again. Nothing is kept between calls.
 */
#include "WindowsProfile.h"

#include <QStringDecoder>
#include <QStringEncoder>
#include <QStringList>

namespace kvtest::windows {

namespace {

const QByteArray kUtf16Mark("\xff\xfe", 2);

struct Lines {
    QStringList lines;
    // Remembered from reading, so that written() uses the same encoding and puts the mark back.
    bool utf16 = false;
};

Lines read(const QByteArray& file) {
    Lines out;
    QString text;
    if (file.startsWith(kUtf16Mark)) {
        out.utf16 = true;
        text = QStringDecoder(QStringConverter::Utf16LE).decode(file.sliced(2));
    } else {
        text = QStringDecoder("windows-1251").decode(file);
    }
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    out.lines = text.split(QLatin1Char('\n'));
    // The split leaves an empty piece after a final line break: "a\r\nb\r\n" gives "a", "b" and
    // "". Dropping it keeps written(), which ends the last line itself, from adding a blank line
    // each time.
    if (!out.lines.isEmpty() && out.lines.last().isEmpty())
        out.lines.removeLast();
    return out;
}

QByteArray written(const Lines& in) {
    const QString text = in.lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n");
    if (in.utf16)
        return kUtf16Mark + QStringEncoder(QStringConverter::Utf16LE).encode(text);
    return QStringEncoder("windows-1251").encode(text);
}

std::optional<QString> sectionOf(const QString& line) {
    const QString t = line.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || t.lastIndexOf(QLatin1Char(']')) < 1)
        return std::nullopt;
    // Up to the last bracket, so "[a]b] x" names "a]b" and the text after it is ignored.
    return t.mid(1, t.lastIndexOf(QLatin1Char(']')) - 1).trimmed();
}

bool same(const QString& a, const QString& b) {
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

// The first section of that name: its header's index, and the index after its last line.
struct Span {
    qsizetype header = -1, end = -1;
};

Span find(const QStringList& lines, const QString& section) {
    Span span;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const auto name = sectionOf(lines[i]);
        if (!name)
            continue;
        // A header of whatever name ends the section, so a later section of the same name is not
        // looked at. For "[a]", "x=1", "[b]" the span of "a" is 0 to 2.
        if (span.header >= 0)
            return {span.header, i};
        if (same(*name, section))
            span.header = i;
    }
    if (span.header >= 0)
        span.end = lines.size();
    return span;
}

qsizetype keyLine(const QStringList& lines, Span span, const QString& key) {
    for (qsizetype i = span.header + 1; i < span.end; ++i) {
        const qsizetype eq = lines[i].indexOf(QLatin1Char('='));
        if (eq >= 0 && same(lines[i].first(eq), key))
            return i;
    }
    return -1;
}

} // namespace

std::optional<QString> readValue(const QByteArray& file, const QString& section,
                                 const QString& key) {
    const Lines in = read(file);
    const Span span = find(in.lines, section);
    if (span.header < 0)
        return std::nullopt;
    const qsizetype at = keyLine(in.lines, span, key);
    if (at < 0)
        return std::nullopt;
    // Everything after the first "=", spaces included: "k=a=b" gives "a=b".
    return in.lines[at].sliced(in.lines[at].indexOf(QLatin1Char('=')) + 1);
}

QByteArray writeValue(const QByteArray& file, const QString& section, const QString& key,
                      const QString& value) {
    Lines in = read(file);
    const QString record = key + QLatin1Char('=') + value;
    const Span span = find(in.lines, section);
    if (span.header < 0) {
        in.lines << QLatin1Char('[') + section + QLatin1Char(']') << record;
    } else if (const qsizetype at = keyLine(in.lines, span, key); at >= 0) {
        // Replaces the whole line, so the key takes the caller's spelling too.
        in.lines[at] = record;
    } else {
        qsizetype after = span.end;
        // Steps back over blank lines so the record joins the section's text. For "[a]", "x=1",
        // "", "[b]" it goes from 3 to 2, before the blank line. The bound keeps it below the
        // header when the section is empty.
        while (after > span.header + 1 && in.lines[after - 1].trimmed().isEmpty())
            --after;
        in.lines.insert(after, record);
    }
    return written(in);
}

int sectionCount(const QByteArray& file, const QString& section) {
    int count = 0;
    // Goes through all headers, so it also counts the repeated sections that find() passes over.
    for (const QString& line : read(file).lines)
        if (const auto name = sectionOf(line); name && same(*name, section))
            ++count;
    return count;
}

QByteArray utf16File(const QString& text) {
    return kUtf16Mark + QStringEncoder(QStringConverter::Utf16LE).encode(text);
}

} // namespace kvtest::windows
