#pragma once
// Many lines of text in one buffer: a line costs its characters and eight
// bytes, where a list of strings costs some sixty bytes more for each one.
// A credential file of a million records is held in it once.
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace kv {

class LineStore {
public:
    LineStore() = default;
    explicit LineStore(const QStringList& lines);

    // Room for this many characters and lines, so that filling it never
    // copies what it holds.
    void reserve(qsizetype chars, qsizetype lines);
    void append(QStringView line);
    void appendLatin1(QByteArrayView line);

    qsizetype size() const { return ends_.size(); }
    bool isEmpty() const { return ends_.empty(); }
    QStringView at(qsizetype i) const {
        const qsizetype begin = i == 0 ? 0 : ends_[size_t(i - 1)];
        return QStringView(text_).sliced(begin, ends_[size_t(i)] - begin);
    }
    // Takes one line out; the lines after it move up.
    void removeAt(qsizetype i);
    QStringList toStringList() const;

private:
    QString text_;
    std::vector<qsizetype> ends_; // line i ends where line i + 1 begins
};

} // namespace kv
