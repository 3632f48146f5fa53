#include "core/CredentialFile.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"
#include "platform/System.h"

#include <algorithm>

namespace kv {

namespace {

// Lines are decoded one by one: plain ASCII reads the same in every code page
// and takes the fast path, which keeps 100,000-line files quick to load.
// Both kinds of result are filled through the same steps.
struct ListOut {
    QStringList lines;
    void reserve(qsizetype, qsizetype count) { lines.reserve(count); }
    void add(QByteArrayView line, const platform::TextCodec& codec) {
        lines.append(isAscii(line) ? QString::fromLatin1(line) : codec.decode(line));
    }
};

struct StoreOut {
    LineStore lines;
    // A byte is at most one character, so the text never outgrows its room.
    void reserve(qsizetype bytes, qsizetype count) { lines.reserve(bytes, count); }
    void add(QByteArrayView line, const platform::TextCodec& codec) {
        if (isAscii(line))
            lines.appendLatin1(line);
        else
            lines.append(codec.decode(line));
    }
};

// A CR that is not part of CR LF is dropped from the line-by-line reader's text.
QByteArray withoutCr(QByteArrayView line) {
    QByteArray kept = line.toByteArray();
    kept.replace("\r", "");
    return kept;
}

// The list shows no byte-order mark before a first line in UTF-8.
QByteArrayView withoutBom(QByteArrayView bytes, const platform::TextCodec& codec) {
    return bytes.sliced(codec.markLength(bytes));
}

// Room for one entry per LF (a close guess for all but CR-only files), and never
// more than `most` entries.
template <class Out> void reserveFor(Out& out, QByteArrayView bytes, qsizetype most) {
    out.reserve(bytes.size(),
                std::min(qsizetype(std::count(bytes.begin(), bytes.end(), '\n')) + 1, most));
}

template <class Out> Out wholeText(QByteArrayView bytes, const platform::TextCodec& codec) {
    bytes = withoutBom(cutAt(bytes, '\0'), codec);
    Out out;
    reserveFor(out, bytes, bytes.size() + 1);
    LineBreaks breaks(bytes);
    while (const std::optional<LineSpan> line = breaks.next())
        out.add(breaks.text(*line), codec);
    return out;
}

template <class Out> Out nonEmptyLines(QByteArrayView bytes, const platform::TextCodec& codec) {
    bytes = withoutBom(cutAt(bytes, '\x1a'), codec);
    Out out;
    reserveFor(out, bytes, bytes.size() / 2 + 1); // a kept line has a byte and LF
    NextByte nextCr(bytes, '\r'), nextLf(bytes, '\n');
    for (qsizetype start = 0; start < bytes.size();) {
        const qsizetype lf = nextLf.at(start);
        QByteArrayView line = bytes.sliced(start, lf - start);
        if (line.endsWith('\r'))
            line.chop(1);
        // A line of stray CRs only is empty once they are dropped.
        if (nextCr.at(start) < start + line.size()) {
            const QByteArray kept = withoutCr(line);
            if (!kept.isEmpty())
                out.add(kept, codec);
        } else if (!line.isEmpty()) {
            out.add(line, codec);
        }
        start = lf + 1;
    }
    return out;
}

} // namespace

QStringList splitWholeText(QByteArrayView bytes) {
    return splitWholeText(bytes, platform::TextCodec::forBytes(bytes));
}

QStringList splitWholeText(QByteArrayView bytes, const platform::TextCodec& codec) {
    return wholeText<ListOut>(bytes, codec).lines;
}

QStringList splitNonEmptyLines(QByteArrayView bytes) {
    return splitNonEmptyLines(bytes, platform::TextCodec::forBytes(bytes));
}

QStringList splitNonEmptyLines(QByteArrayView bytes, const platform::TextCodec& codec) {
    return nonEmptyLines<ListOut>(bytes, codec).lines;
}

LineStore splitWholeTextStore(QByteArrayView bytes) {
    return wholeText<StoreOut>(bytes, platform::TextCodec::forBytes(bytes)).lines;
}

LineStore splitNonEmptyLinesStore(QByteArrayView bytes) {
    return nonEmptyLines<StoreOut>(bytes, platform::TextCodec::forBytes(bytes)).lines;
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

namespace {

// CR LF, a lone CR and a lone LF all end a line; every one becomes CR LF.
// One pass into a buffer sized once, so a large file costs its length.
QString withCrLf(const QString& text) {
    const QChar* in = text.constData();
    const qsizetype n = text.size();
    qsizetype lone = 0; // line ends that gain a character
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n')
            ++i; // CR LF stays as it is
        else if (in[i] == u'\r' || in[i] == u'\n')
            ++lone;
    }
    if (lone == 0)
        return text;
    QString out(n + lone, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        if (in[i] == u'\r' || in[i] == u'\n') {
            *o++ = u'\r';
            *o++ = u'\n';
            if (in[i] == u'\r' && i + 1 < n && in[i + 1] == u'\n')
                ++i;
        } else {
            *o++ = in[i];
        }
    }
    return out;
}

} // namespace

namespace credentials {

QByteArray readWhole(const QString& path) {
    return platform::readWholeFile(path);
}

QByteArray readAsText(const QString& path) {
    return platform::readTextFile(path);
}

bool tidyAndFind(const QString& path) {
    platform::removeStaleTemporaries(path);
    return platform::isFile(path);
}

bool exists(const QString& path) {
    return platform::pathExists(path);
}

void makeEmpty(const QString& path) {
    platform::emptyCredentialFile(path);
}

void addRecord(const QString& path, const QString& section, const QString& login,
               const QString& password) {
    writePrivateProfileString(section, login, password, path);
}

// A byte of the file is at least one character of the text (in a single-byte
// code page exactly one), so a file larger than the capacity is refused from
// its size, before a gigabyte is read and decoded for nothing.
QString readText(const QString& path) {
    const qsizetype capacity = platform::system().largestText();
    const QString tooLarge = QStringLiteral("Text exceeds memo capacity");
    const std::optional<QByteArray> bytes = platform::readWholeFileUpTo(path, capacity);
    if (!bytes)
        throw Error(tooLarge);
    const platform::TextCodec codec = platform::TextCodec::forBytes(*bytes);
    const qsizetype mark = codec.isLegacy() ? codec.markLength(*bytes) : 0;
    QString text = withCrLf(codec.decode(QByteArrayView(*bytes).sliced(mark)));
    if (text.size() > capacity)
        throw Error(tooLarge);
    return text;
}

void replaceText(const QString& path, const QString& text) {
    const QByteArray bytes = platform::codecOfFile(path).encodeOrThrow(text);
    platform::writeWholeFile(path, bytes);
}

QList<CutShortWrite> takeCutShortWrites() {
    QList<CutShortWrite> told;
    for (const platform::CutShortWrite& w : platform::takeCutShortWrites())
        told.append({w.file, w.copy});
    return told;
}

} // namespace credentials

} // namespace kv
