#pragma once
// Byte-level helpers shared by the file formats (credential file, profile
// writer, hive): finding line ends fast in large files, spotting plain ASCII,
// and the blanks (space and tab) around names and values.
#include <QByteArrayView>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>

namespace kv {

// The next position of one byte at or after a point, remembered, so that each
// byte of the text is searched once however many lines it holds.
class NextByte {
public:
    NextByte(QByteArrayView bytes, char c) : bytes_(bytes), c_(c) {}

    // The position, or the text's size when the byte does not come again.
    qsizetype at(qsizetype from) {
        if (pos_ < from) {
            const void* hit =
                std::memchr(bytes_.constData() + from, c_, size_t(bytes_.length() - from));
            pos_ = hit ? static_cast<const char*>(hit) - bytes_.constData() : bytes_.length();
        }
        return pos_;
    }

private:
    QByteArrayView bytes_;
    char c_;
    qsizetype pos_ = -1;
};

struct LineSpan {
    qsizetype begin; // first byte of the line's text
    qsizetype end;   // first byte of its line end (the text's size for a last line without one)
    qsizetype next;  // first byte of the next line
    bool hasLineEnd() const { return next > end; }
};

// Lines ended by CR LF, LF or a lone CR; a line end at the very end starts no
// further line.
class LineBreaks {
public:
    explicit LineBreaks(QByteArrayView bytes) : bytes_(bytes), cr_(bytes, '\r'), lf_(bytes, '\n') {}

    std::optional<LineSpan> next() {
        if (pos_ >= bytes_.length())
            return std::nullopt;
        const qsizetype end = std::min(cr_.at(pos_), lf_.at(pos_));
        LineSpan line{pos_, end, end};
        if (end < bytes_.length()) {
            const bool crLf =
                bytes_[end] == '\r' && end + 1 < bytes_.length() && bytes_[end + 1] == '\n';
            line.next = end + (crLf ? 2 : 1); // CR LF is one line end
        }
        pos_ = line.next;
        return line;
    }

    QByteArrayView text(const LineSpan& line) const {
        return bytes_.sliced(line.begin, line.end - line.begin);
    }
    // Goes on from a later line start, the lines before it left unread.
    void skipTo(qsizetype lineStart) { pos_ = std::max(pos_, lineStart); }
    qsizetype position() const { return pos_; }

private:
    QByteArrayView bytes_;
    NextByte cr_, lf_;
    qsizetype pos_ = 0;
};

// True when no byte has its high bit set; eight bytes at a time.
inline bool isAscii(QByteArrayView s) {
    const char* p = s.constData();
    qsizetype n = s.length();
    for (; n >= 8; p += 8, n -= 8) {
        std::uint64_t w;
        std::memcpy(&w, p, 8);
        if (w & 0x8080808080808080ull)
            return false;
    }
    for (; n > 0; ++p, --n)
        if (static_cast<unsigned char>(*p) >= 0x80)
            return false;
    return true;
}

// The bytes up to (not including) the first `stop` byte.
inline QByteArrayView cutAt(QByteArrayView bytes, char stop) {
    if (bytes.empty())
        return bytes;
    const void* hit = std::memchr(bytes.constData(), stop, size_t(bytes.length()));
    return hit ? bytes.first(static_cast<const char*>(hit) - bytes.constData()) : bytes;
}

inline bool isBlank(char c) {
    return c == ' ' || c == '\t';
}

// The first position at or after i that holds no blank.
inline qsizetype skipBlanks(QByteArrayView s, qsizetype i) {
    while (i < s.length() && isBlank(s[i]))
        ++i;
    return i;
}

inline QByteArrayView trimBlanksRight(QByteArrayView s) {
    qsizetype n = s.length();
    while (n > 0 && isBlank(s[n - 1]))
        --n;
    return s.first(n);
}

inline QByteArrayView trimBlanks(QByteArrayView s) {
    s = trimBlanksRight(s);
    return s.sliced(skipBlanks(s, 0));
}

} // namespace kv
