#include "core/CredentialFile.h"

#include "platform/CodePage.h"
#include "platform/FileAccess.h"

#include <cstring>

namespace kv {

namespace {

// The bytes up to (not including) the first `stop` byte.
QByteArrayView cutAt(QByteArrayView bytes, char stop) {
    const void* hit = std::memchr(bytes.data(), stop, size_t(bytes.size()));
    return hit ? bytes.first(static_cast<const char*>(hit) - bytes.data()) : bytes;
}

// Next position of `c` at or after `from`, remembered so that each character of
// the text is searched only once however many lines it holds.
class NextOf {
public:
    NextOf(QStringView text, char16_t c) : text_(text), c_(c) {}
    qsizetype at(qsizetype from) {
        if (pos_ < from)
            pos_ = find(from);
        return pos_;
    }

private:
    qsizetype find(qsizetype from) const {
        const qsizetype hit = text_.indexOf(QChar(c_), from);
        return hit < 0 ? text_.size() : hit;
    }

    QStringView text_;
    char16_t c_;
    qsizetype pos_ = -1;
};

} // namespace

QStringList splitWholeText(QByteArrayView bytes) {
    const QString text = platform::decode(cutAt(bytes, '\0'));
    const qsizetype n = text.size();
    NextOf nextCr(text, u'\r'), nextLf(text, u'\n');
    QStringList lines;
    qsizetype start = 0;
    while (start < n) {
        const qsizetype cr = nextCr.at(start), lf = nextLf.at(start);
        const qsizetype end = std::min(cr, lf);
        lines.append(text.sliced(start, end - start));
        start = end + 1;
        if (end == cr && cr + 1 == lf)
            ++start; // CR LF is one line end
    }
    return lines;
}

QStringList splitNonEmptyLines(QByteArrayView bytes) {
    const QString text = platform::decode(cutAt(bytes, '\x1a'));
    const qsizetype n = text.size();
    NextOf nextCr(text, u'\r'), nextLf(text, u'\n');
    QStringList lines;
    qsizetype start = 0;
    while (start < n) {
        const qsizetype end = nextLf.at(start);
        QString line = text.sliced(start, end - start);
        if (nextCr.at(start) < end)
            line.remove(u'\r'); // the CR of CR LF and any stray CR inside the line
        if (!line.isEmpty())
            lines.append(std::move(line));
        start = end + 1;
    }
    return lines;
}

QStringList loadWhole(const QString& path) { return splitWholeText(platform::readWholeFile(path)); }

QStringList loadNonEmptyLines(const QString& path) {
    return splitNonEmptyLines(platform::readTextFile(path));
}

RecordCells splitRecord(QStringView line) {
    const qsizetype eq = line.indexOf(u'=');
    if (eq < 0)
        return {QStringView(), line};
    return {line.first(eq), line.sliced(eq + 1)};
}

QString fileNamePart(const QString& path) { return path.sliced(path.lastIndexOf(u'/') + 1); }

} // namespace kv
