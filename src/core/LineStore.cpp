/*
 * Packs lines end to end into a single text and keeps the running end offset of each, so a line's
 * start is the end of the one before it.
 */
#include "core/LineStore.h"

namespace kv {

LineStore::LineStore(const QStringList& lines) {
    qsizetype chars = 0;
    for (const QString& line : lines)
        chars += line.size();
    // The first pass only adds up lengths, so that the appends below fill buffers already large
    // enough.
    reserve(chars, lines.size());
    for (const QString& line : lines)
        append(line);
}

void LineStore::reserve(qsizetype chars, qsizetype lines) {
    text_.reserve(chars);
    ends_.reserve(size_t(lines));
}

void LineStore::append(QStringView line) {
    text_.append(line);
    ends_.push_back(text_.size());
}

void LineStore::appendLatin1(QByteArrayView line) {
    text_.append(QLatin1StringView(line));
    ends_.push_back(text_.size());
}

void LineStore::removeAt(qsizetype i) {
    if (i < 0 || i >= size())
        return;
    const qsizetype begin = i == 0 ? 0 : ends_[size_t(i - 1)];
    const qsizetype length = ends_[size_t(i)] - begin;
    text_.remove(begin, length);
    ends_.erase(ends_.begin() + i);
    for (size_t j = size_t(i); j < ends_.size(); ++j)
        ends_[j] -= length;
}

QStringList LineStore::toStringList() const {
    QStringList out;
    out.reserve(size());
    for (qsizetype i = 0; i < size(); ++i)
        out.append(at(i).toString());
    return out;
}

} // namespace kv
