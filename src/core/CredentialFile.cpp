#include "core/CredentialFile.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "core/ProfileWriter.h"
#include "platform/Backups.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/NativePath.h"
#include "platform/System.h"

#include <QCryptographicHash>

#include <algorithm>
#include <optional>
#include <utility>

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

// The byte a text ends at, and the most lines it can hold: a kept line of the
// line-by-line reader has a byte and LF.
char stopByte(ListSplit split) {
    return split == ListSplit::Whole ? '\0' : '\x1a';
}
qsizetype mostLines(ListSplit split, qsizetype chars) {
    return split == ListSplit::Whole ? chars + 1 : chars / 2 + 1;
}

template <class Out>
void wholeLinesOf(Out& out, QByteArrayView text, const platform::TextCodec& codec) {
    LineBreaks breaks(text);
    while (const std::optional<LineSpan> line = breaks.next())
        out.add(breaks.text(*line), codec);
}

template <class Out>
void nonEmptyLinesOf(Out& out, QByteArrayView bytes, const platform::TextCodec& codec) {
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
}

// The lines of a text given in blocks that each end with a line (see
// FileBlocks): up to its stop byte, a byte-order mark before the first line
// left out.
template <class Out, class NextBlock>
void splitBlocks(Out& out, NextBlock nextBlock, const platform::TextCodec& codec, ListSplit split) {
    for (bool first = true;; first = false) {
        const std::optional<QByteArrayView> block = nextBlock();
        if (!block)
            return;
        const QByteArrayView cut = cutAt(*block, stopByte(split));
        const QByteArrayView text = first ? withoutBom(cut, codec) : cut;
        if (split == ListSplit::Whole)
            wholeLinesOf(out, text, codec);
        else
            nonEmptyLinesOf(out, text, codec);
        if (cut.size() < block->size())
            return;
    }
}

template <class Out>
Out splitText(QByteArrayView bytes, const platform::TextCodec& codec, ListSplit split) {
    Out out;
    const QByteArrayView text = withoutBom(cutAt(bytes, stopByte(split)), codec);
    reserveFor(out, text, mostLines(split, text.size()));
    std::optional<QByteArrayView> once = bytes;
    splitBlocks(
        out, [&once] { return std::exchange(once, std::nullopt); }, codec, split);
    return out;
}

// The same for a file's bytes in its own code page: a UTF-16 file's by its text bytes.
template <class Out> Out splitFile(QByteArrayView bytes, ListSplit split) {
    const platform::TextCodec codec = platform::TextCodec::forBytes(bytes);
    if (codec.isUtf16())
        return splitText<Out>(codec.textBytes(bytes.toByteArray()), codec, split);
    return splitText<Out>(bytes, codec, split);
}

} // namespace

QStringList splitWholeText(QByteArrayView bytes) {
    return splitFile<ListOut>(bytes, ListSplit::Whole).lines;
}

QStringList splitWholeText(QByteArrayView bytes, const platform::TextCodec& codec) {
    return splitText<ListOut>(bytes, codec, ListSplit::Whole).lines;
}

ListFile::ListFile(const QString& path, ListSplit split)
    : split_(split), blocks_(split == ListSplit::Whole ? platform::openWholeFile(path)
                                                       : platform::openTextFile(path)) {
    platform::BytesKind kind;
    bool cut = false;
    while (const std::optional<QByteArrayView> block = blocks_.next()) {
        kind.add(*block);
        if (cut)
            continue;
        const QByteArrayView text = cutAt(*block, stopByte(split));
        chars_ += text.size();
        lines_ += std::count(text.begin(), text.end(), '\n');
        cut = text.size() < block->size();
    }
    blocks_.rewind();
    codec_ = platform::TextCodec::forKind(kind, path);
    if (codec_.isUtf16())
        text_ = codec_.textBytes(blocks_.whole());
}

LineStore ListFile::store() {
    if (codec_.isUtf16())
        return splitText<StoreOut>(text_, codec_, split_).lines;
    StoreOut out;
    out.reserve(chars_, std::min(lines_ + 1, mostLines(split_, chars_)));
    splitBlocks(
        out, [this] { return blocks_.next(); }, codec_, split_);
    return std::move(out.lines);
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

namespace {
FileStamp stampOfBytes(const QByteArray& bytes) {
    return {true, QCryptographicHash::hash(bytes, QCryptographicHash::Sha256)};
}
} // namespace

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

// A byte of the file is at least one character of the text (in a single-byte
// code page exactly one), so a file larger than the capacity is refused from
// its size, before a gigabyte is read and decoded for nothing.
QString readText(const QString& path) {
    return readStampedText(path).text;
}

StampedText readStampedText(const QString& path) {
    const qsizetype capacity = platform::system().largestText();
    const QString tooLarge = QStringLiteral("Text exceeds memo capacity");
    const std::optional<QByteArray> bytes = platform::readWholeFileUpTo(path, capacity);
    if (!bytes)
        throw Error(tooLarge);
    const platform::TextCodec codec = platform::TextCodec::forBytes(*bytes, path);
    const QByteArray bytesOfText = codec.textBytes(*bytes);
    const qsizetype mark = codec.isLegacy() ? codec.markLength(bytesOfText) : 0;
    QString text = withCrLf(codec.decode(QByteArrayView(bytesOfText).sliced(mark)));
    if (text.size() > capacity)
        throw Error(tooLarge);
    return {std::move(text), stampOfBytes(*bytes)};
}

FileStamp stampOf(const QString& path) {
    if (!exists(path))
        return {};
    // A file too large for the editor was never shown in it whole.
    const std::optional<QByteArray> bytes =
        platform::readWholeFileUpTo(path, platform::system().largestText());
    return bytes ? stampOfBytes(*bytes) : FileStamp{true, {}};
}

QString copiesFolder() {
    return platform::backupFolder();
}

void replaceText(const QString& path, const QString& text) {
    const platform::TextCodec codec = platform::codecOfFile(path);
    platform::writeWholeFile(path, codec.fileBytes(codec.encodeOrThrow(text), true));
}

QList<CutShortWrite> takeCutShortWrites() {
    QList<CutShortWrite> told;
    for (const platform::CutShortWrite& w : platform::takeCutShortWrites())
        told.append({w.file, w.copy});
    return told;
}

} // namespace credentials

} // namespace kv
