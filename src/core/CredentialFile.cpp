#include "core/CredentialFile.h"

#include "base/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"

#include <algorithm>

namespace kv {

namespace {

// Lines are decoded one by one: plain ASCII reads the same in every code page
// and takes the fast path, which keeps 100,000-line files quick to load.
QString decodeLine(QByteArrayView line, const platform::TextCodec& codec) {
    return isAscii(line) ? QString::fromLatin1(line) : codec.decode(line);
}

// A CR that is not part of CR LF is dropped from the line-by-line reader's text.
QByteArray withoutCr(QByteArrayView line) {
    QByteArray kept = line.toByteArray();
    kept.replace("\r", "");
    return kept;
}

// Room for one entry per LF (a close guess for all but CR-only files), and never
// more than `most` entries.
QStringList listFor(QByteArrayView bytes, qsizetype most) {
    QStringList lines;
    lines.reserve(std::min(qsizetype(std::count(bytes.begin(), bytes.end(), '\n')) + 1, most));
    return lines;
}

// The list shows no byte-order mark before a UTF-8 file's first line.
QByteArrayView withoutBom(QByteArrayView bytes, const platform::TextCodec& codec) {
    return !codec.isLegacy() && bytes.startsWith("\xEF\xBB\xBF") ? bytes.sliced(3) : bytes;
}

} // namespace

QStringList splitWholeText(QByteArrayView bytes) {
    return splitWholeText(bytes, platform::TextCodec::forBytes(bytes));
}

QStringList splitWholeText(QByteArrayView bytes, const platform::TextCodec& codec) {
    bytes = withoutBom(cutAt(bytes, '\0'), codec);
    QStringList lines = listFor(bytes, bytes.size() + 1);
    LineBreaks breaks(bytes);
    while (const std::optional<LineSpan> line = breaks.next())
        lines.append(decodeLine(breaks.text(*line), codec));
    return lines;
}

QStringList splitNonEmptyLines(QByteArrayView bytes) {
    return splitNonEmptyLines(bytes, platform::TextCodec::forBytes(bytes));
}

QStringList splitNonEmptyLines(QByteArrayView bytes, const platform::TextCodec& codec) {
    bytes = withoutBom(cutAt(bytes, '\x1a'), codec);
    QStringList lines = listFor(bytes, bytes.size() / 2 + 1); // a kept line has a byte and LF
    NextByte nextCr(bytes, '\r'), nextLf(bytes, '\n');
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = nextLf.at(start);
        QByteArrayView line = bytes.sliced(start, lf - start);
        if (line.endsWith('\r'))
            line.chop(1);
        const bool strayCr = nextCr.at(start) < start + line.size();
        QString text = strayCr ? decodeLine(withoutCr(line), codec) : decodeLine(line, codec);
        if (!text.isEmpty())
            lines.append(std::move(text));
        start = lf + 1;
    }
    return lines;
}

QStringList loadWhole(const QString& path) {
    return splitWholeText(platform::readWholeFile(path));
}

QStringList loadNonEmptyLines(const QString& path) {
    return splitNonEmptyLines(platform::readTextFile(path));
}

RecordCells splitRecord(QStringView line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {QStringView(), line};
    return {line.first(eq), line.sliced(eq + 1)};
}

QString fileNamePart(const QString& path) {
    return path.sliced(path.lastIndexOf(u'/') + 1);
}

} // namespace kv
