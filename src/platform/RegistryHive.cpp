#include "platform/RegistryHive.h"

#include "base/Error.h"
#include "base/TextLines.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/HiveEncoding.h"
#include "platform/LockWait.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QList>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

const QString kRootName = QStringLiteral("HKEY_LOCAL_MACHINE");
constexpr qsizetype kHexLineWidth = 77; // regedit keeps hex lines within 80 columns

// ---- small text helpers (the file is bytes of the system code page)

bool startsWithNoCase(QByteArrayView s, QByteArrayView prefix) {
    return s.size() >= prefix.size() &&
           s.first(prefix.size()).compare(prefix, Qt::CaseInsensitive) == 0;
}

int hexValue(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool sameName(const QString& a, const QString& b) {
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// A line without its line end (LF, CR LF).
QByteArrayView content(const QByteArray& line) {
    qsizetype n = line.size();
    if (n > 0 && line[n - 1] == '\n') {
        --n;
        if (n > 0 && line[n - 1] == '\r')
            --n;
    }
    return QByteArrayView(line.constData(), n);
}

bool hasLineEnd(const QByteArray& line) {
    return line.endsWith('\n');
}

// Lines end at LF. CRs before it, or at the very end of the file (a CR LF file
// cut by one byte), are part of the line end: such a line is kept with one
// CR LF, so that a write repairs it instead of adding a second CR.
QList<QByteArray> splitLines(const QByteArray& bytes) {
    QList<QByteArray> lines;
    qsizetype start = 0;
    while (start < bytes.size()) {
        const qsizetype nl = bytes.indexOf('\n', start);
        const qsizetype end = nl < 0 ? bytes.size() : nl + 1;
        QByteArray line = bytes.mid(start, end - start);
        qsizetype text = line.size() - (nl < 0 ? 0 : 1);
        qsizetype crs = 0;
        while (text > 0 && line[text - 1] == '\r') {
            --text;
            ++crs;
        }
        if (crs > 1 || (crs == 1 && nl < 0)) {
            line.truncate(text);
            line += "\r\n";
        }
        lines.append(std::move(line));
        start = end;
    }
    return lines;
}

// ---- key paths

// The path below the root without leading or trailing backslashes; nothing
// when it cannot name a key (an empty step, a line break, a zero).
std::optional<QString> normalizedKey(const QString& path) {
    QString p = path;
    while (p.startsWith(QLatin1Char('\\')))
        p.remove(0, 1);
    while (p.endsWith(QLatin1Char('\\')))
        p.chop(1);
    if (p.contains(QLatin1String("\\\\")) || p.contains(QLatin1Char('\n')) ||
        p.contains(QLatin1Char('\r')) || p.contains(QChar(0)))
        return std::nullopt;
    return p;
}

// True when `key` is `path` or lies below it.
bool isAtOrBelow(const QString& key, const QString& path) {
    if (path.isEmpty())
        return true;
    if (key.size() == path.size())
        return sameName(key, path);
    return key.size() > path.size() && key[path.size()] == QLatin1Char('\\') &&
           key.startsWith(path, Qt::CaseInsensitive);
}

// ---- quoted texts: "..." with \\ and \" escaped

// Reads the quoted text that starts at s[i] (a '"') into `out` (when given);
// gives the position after the closing quote, or -1 when it is never closed.
qsizetype readQuoted(QByteArrayView s, qsizetype i, QByteArray* out) {
    for (++i; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '"')
            return i + 1;
        if (c == '\\' && i + 1 < s.size() && (s[i + 1] == '\\' || s[i + 1] == '"'))
            ++i;
        if (out)
            *out += s[i];
    }
    return -1;
}

QByteArray quoted(QByteArrayView raw) {
    QByteArray out = "\"";
    for (char c : raw) {
        if (c == '\\' || c == '"')
            out += '\\';
        out += c;
    }
    return out + '"';
}

// ---- value data

std::optional<QByteArray> parseHexList(QByteArrayView s) {
    QByteArray out;
    qsizetype i = skipBlanks(s, 0);
    while (i < s.size()) {
        int v = 0, digits = 0;
        for (; i < s.size() && hexValue(s[i]) >= 0 && digits < 3; ++i, ++digits)
            v = v * 16 + hexValue(s[i]);
        if (digits == 0 || digits > 2)
            return std::nullopt;
        out += char(v);
        i = skipBlanks(s, i);
        if (i == s.size())
            break;
        if (s[i] != ',')
            return std::nullopt;
        i = skipBlanks(s, i + 1); // a trailing comma is tolerated
    }
    return out;
}

std::optional<quint32> parseHexNumber(QByteArrayView s) {
    if (s.isEmpty() || s.size() > 8)
        return std::nullopt;
    quint32 v = 0;
    for (char c : s) {
        if (hexValue(c) < 0)
            return std::nullopt;
        v = v * 16 + quint32(hexValue(c));
    }
    return v;
}

std::optional<RegValue> parseText(QByteArrayView d) {
    QByteArray text;
    const qsizetype end = readQuoted(d, 0, &text);
    if (end < 0 || skipBlanks(d, end) != d.size())
        return std::nullopt;
    return RegValue{REG_SZ, text + '\0'};
}

std::optional<RegValue> parseDword(QByteArrayView d) {
    const auto v = parseHexNumber(trimBlanksRight(d.sliced(6)));
    if (!v)
        return std::nullopt;
    return RegValue{REG_DWORD, dwordData(*v)};
}

// hex:xx,xx or hex(N):xx,xx
std::optional<RegValue> parseHex(QByteArrayView d) {
    quint32 type = REG_BINARY;
    qsizetype i = 3;
    if (i < d.size() && d[i] == '(') {
        const qsizetype close = d.indexOf(')', i);
        if (close < 0)
            return std::nullopt;
        const auto n = parseHexNumber(d.sliced(i + 1, close - i - 1));
        if (!n)
            return std::nullopt;
        type = *n;
        i = close + 1;
    }
    if (i >= d.size() || d[i] != ':')
        return std::nullopt;
    const auto bytes = parseHexList(d.sliced(i + 1));
    if (!bytes)
        return std::nullopt;
    return RegValue{type, *bytes};
}

std::optional<RegValue> parseData(QByteArrayView d) {
    if (d.startsWith('"'))
        return parseText(d);
    if (startsWithNoCase(d, "dword:"))
        return parseDword(d);
    if (startsWithNoCase(d, "hex"))
        return parseHex(d);
    return std::nullopt;
}

// A text regedit can write between quotes: one terminating zero, no line break.
bool isPlainText(const RegValue& v) {
    if (v.type != REG_SZ || !v.data.endsWith('\0'))
        return false;
    const QByteArrayView text = QByteArrayView(v.data).chopped(1);
    return !text.contains('\0') && !text.contains('\n') && !text.contains('\r');
}

// The value's line(s): `prefix` (name, '=' and whatever spacing) and the data.
QList<QByteArray> formatValue(const QByteArray& prefix, const RegValue& v, const QByteArray& eol) {
    if (isPlainText(v))
        return {prefix + quoted(QByteArrayView(v.data).chopped(1)) + eol};
    if (v.type == REG_DWORD && v.data.size() == 4) {
        const quint32 n = dwordNumber(v.data);
        return {prefix + "dword:" + QByteArray::number(n, 16).rightJustified(8, '0') + eol};
    }
    QByteArray line =
        prefix + (v.type == REG_BINARY ? QByteArray("hex:")
                                       : "hex(" + QByteArray::number(v.type, 16) + "):");
    QList<QByteArray> lines;
    for (qsizetype k = 0; k < v.data.size(); ++k) {
        QByteArray piece = QByteArray::number(quint8(v.data[k]), 16).rightJustified(2, '0');
        if (k + 1 < v.data.size())
            piece += ',';
        if (line.size() + piece.size() > kHexLineWidth && !line.endsWith(':')) {
            lines.append(line + '\\' + eol);
            line = "  ";
        }
        line += piece;
    }
    lines.append(line + eol);
    return lines;
}

std::optional<QByteArray> namePrefix(const QString& name) {
    if (name.contains(QLatin1Char('\n')) || name.contains(QLatin1Char('\r')))
        return std::nullopt;
    return (name.isEmpty() ? QByteArray("@") : quoted(encode(name))) + '=';
}

// ---- the parsed file

struct Entry {
    enum Kind { Other, Header, Value };
    Kind kind = Other;
    qsizetype first = 0;   // first physical line
    qsizetype count = 1;   // physical lines (a hex value may go on over several)
    qsizetype owner = -1;  // the header entry of the key block it is in, -1: none
    bool known = false;    // header: a well-formed key below HKEY_LOCAL_MACHINE
    QString key;           // header: its path below the root
    qsizetype nameAt = -1; // value: where its quoted name starts, -1 for @
    qsizetype dataAt = 0;  // value: where its data starts in the first line
};

bool endsWithBackslash(QByteArrayView line) {
    return trimBlanksRight(line).endsWith('\\');
}

// A line that can go on a hex list: hex digits, commas, blanks, a backslash.
bool isHexContinuation(QByteArrayView line) {
    bool digit = false;
    for (char c : line) {
        if (hexValue(c) >= 0)
            digit = true;
        else if (c != ',' && c != '\\' && !isBlank(c))
            return false;
    }
    return digit;
}

// Texts given as hex that a UTF-16 file holds in UTF-16 too.
bool isTextType(quint32 type) {
    return type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
}

class HiveText {
public:
    // unicode: the file is UTF-16 (Version 5.00), its text given here in the
    // system's page.
    explicit HiveText(const QByteArray& bytes, bool unicode = false)
        : lines_(splitLines(bytes)), unicode_(unicode) {
        eol_ = !lines_.isEmpty() && lines_[0].endsWith("\r\n") ? QByteArray("\r\n")
               : !lines_.isEmpty() && lines_[0].endsWith('\n') ? QByteArray("\n")
                                                               : QByteArray("\r\n");
        parse();
    }

    QByteArray bytes() const { return lines_.join(); }

    bool holdsAnyKey() const {
        return std::any_of(entries_.begin(), entries_.end(),
                           [](const Entry& e) { return e.kind == Entry::Header && e.known; });
    }

    // The text without its last line when that line was cut short, as a crash
    // or a full disk leaves it: it has no line end and does not read as what
    // it begins as (a key's header, a value). Nothing when the text is whole.
    std::optional<QByteArray> wholePart() const {
        if (entries_.isEmpty() || hasLineEnd(lines_.last()))
            return std::nullopt;
        const Entry& last = entries_.last();
        const QByteArrayView text = trimBlanksRight(content(lines_[last.first]));
        const qsizetype at = skipBlanks(text, 0);
        const bool cut = last.kind == Entry::Header ? !text.endsWith(']')
                         : last.kind == Entry::Value
                             ? !value(last)
                             : at < text.size() && (text[at] == '"' || text[at] == '@');
        if (!cut)
            return std::nullopt;
        return lines_.first(last.first).join();
    }

    bool keyExists(const QString& key) const {
        if (key.isEmpty())
            return true; // the root itself
        for (const Entry& e : entries_)
            if (e.kind == Entry::Header && e.known && isAtOrBelow(e.key, key))
                return true;
        return false;
    }

    // The value entries of that name in that key, in file order.
    QList<const Entry*> values(const QString& key, const QString& name) const {
        QList<const Entry*> found;
        for (const Entry& e : entries_)
            if (e.kind == Entry::Value && e.owner >= 0 && sameName(entries_[e.owner].key, key) &&
                sameName(nameOf(e), name))
                found.append(&e);
        return found;
    }

    std::optional<RegValue> value(const Entry& e) const {
        const bool hex = startsWithNoCase(content(lines_[e.first]).sliced(e.dataAt), "hex");
        QByteArray joined;
        for (qsizetype k = 0; k < e.count; ++k) {
            QByteArrayView part = content(lines_[e.first + k]);
            if (k == 0)
                part = part.sliced(e.dataAt);
            // The continuation backslash; on the last line it promised a
            // line that never came.
            if (hex && endsWithBackslash(part))
                part = trimBlanksRight(part).chopped(1);
            joined += part;
        }
        auto v = parseData(joined);
        if (v && hex && unicode_ && isTextType(v->type))
            v->data = textDataFromUtf16(v->data);
        return v;
    }

    // The value's line(s) for this file.
    QList<QByteArray> formatted(const QByteArray& prefix, const RegValue& v) const {
        if (!unicode_ || isPlainText(v) || !isTextType(v.type))
            return formatValue(prefix, v, eol_);
        return formatValue(prefix, RegValue{v.type, textDataToUtf16(v.data)}, eol_);
    }

    // The line after which a new value of the key goes: the last value line of
    // the key's last block, or its header. -1 when the key has no header.
    qsizetype insertionLine(const QString& key) const {
        qsizetype at = -1, header = -1;
        for (qsizetype k = 0; k < entries_.size(); ++k) {
            const Entry& e = entries_[k];
            if (e.kind == Entry::Header && e.known && sameName(e.key, key)) {
                header = k;
                at = e.first;
            } else if (e.kind == Entry::Value && header >= 0 && e.owner == header) {
                at = e.first + e.count - 1;
            }
        }
        return at;
    }

    // Names are decoded only when asked for: most lines are never looked at.
    QString nameOf(const Entry& e) const {
        if (e.nameAt < 0)
            return QString();
        QByteArray name;
        readQuoted(content(lines_[e.first]), e.nameAt, &name);
        return decode(name);
    }

    QByteArray prefixOf(const Entry& e) const {
        return content(lines_[e.first]).first(e.dataAt).toByteArray();
    }

    const QByteArray& eol() const { return eol_; }

    // Edits below leave the parse stale: make the edits from the bottom up.
    void replace(qsizetype first, qsizetype count, const QList<QByteArray>& with) {
        lines_.remove(first, count);
        for (qsizetype k = 0; k < with.size(); ++k)
            lines_.insert(first + k, with[k]);
    }

    void insertAfter(qsizetype line, const QList<QByteArray>& with) {
        endLine(line);
        replace(line + 1, 0, with);
    }

    void appendBlock(const QString& key, const QList<QByteArray>& body) {
        if (lines_.isEmpty())
            lines_ = {(unicode_ ? "Windows Registry Editor Version 5.00" : "REGEDIT4") + eol_,
                      eol_};
        endLine(lines_.size() - 1);
        if (!trimBlanksRight(content(lines_.last())).isEmpty())
            lines_.append(eol_);
        const QByteArray path = key.isEmpty() ? QByteArray() : "\\" + encode(key);
        lines_.append("[" + encode(kRootName) + path + "]" + eol_);
        lines_.append(body);
    }

private:
    void endLine(qsizetype line) {
        if (line >= 0 && line < lines_.size() && !hasLineEnd(lines_[line]))
            lines_[line] += eol_;
    }

    void parse() {
        entries_.reserve(lines_.size());
        qsizetype owner = -1;
        for (qsizetype i = 0; i < lines_.size();) {
            Entry e = classify(i);
            if (e.kind == Entry::Header)
                owner = e.known ? entries_.size() : -1;
            else
                e.owner = owner;
            i += e.count;
            entries_.append(std::move(e));
        }
    }

    Entry classify(qsizetype i) const {
        Entry e;
        e.first = i;
        const QByteArrayView text = content(lines_[i]);
        const qsizetype at = skipBlanks(text, 0);
        if (at < text.size() && text[at] == '[') {
            // Any bracket line ends the block before it, even one we cannot
            // read, so that its values are never taken for another key's.
            e.kind = Entry::Header;
            readHeader(trimBlanksRight(text.sliced(at)), e);
        } else if (readValueHead(text, at, e)) {
            e.kind = Entry::Value;
            e.count = valueLineCount(i, e.dataAt);
        }
        return e;
    }

    static void readHeader(QByteArrayView text, Entry& e) {
        if (!text.endsWith(']') || text.size() < 2 || text[1] == '-')
            return;
        const QString inner = decode(text.sliced(1, text.size() - 2));
        if (!inner.startsWith(kRootName, Qt::CaseInsensitive))
            return;
        const QString rest = inner.mid(kRootName.size());
        if (!rest.isEmpty() && !rest.startsWith(QLatin1Char('\\')))
            return;
        const auto key = normalizedKey(rest);
        if (!key)
            return;
        e.known = true;
        e.key = *key;
    }

    // "name" = data or @ = data
    static bool readValueHead(QByteArrayView text, qsizetype at, Entry& e) {
        if (at >= text.size())
            return false;
        if (text[at] == '@') {
            ++at;
        } else if (text[at] == '"') {
            e.nameAt = at;
            at = readQuoted(text, at, nullptr);
            if (at < 0)
                return false;
        } else {
            return false;
        }
        at = skipBlanks(text, at);
        if (at >= text.size() || text[at] != '=')
            return false;
        e.dataAt = skipBlanks(text, at + 1);
        return true;
    }

    qsizetype valueLineCount(qsizetype i, qsizetype dataAt) const {
        if (!startsWithNoCase(content(lines_[i]).sliced(dataAt), "hex"))
            return 1;
        qsizetype n = 1;
        while (i + n < lines_.size() && endsWithBackslash(content(lines_[i + n - 1])) &&
               isHexContinuation(content(lines_[i + n])))
            ++n;
        return n;
    }

    QList<QByteArray> lines_; // each with its own line end
    bool unicode_;
    QList<Entry> entries_;
    QByteArray eol_; // line end for lines we add
};

// ---- the file

// Far more than any hive of this program; a larger file is refused, not read.
constexpr qint64 kMaxHiveBytes = 64 * 1024 * 1024;

// The hive's bytes; empty when there is no hive yet, nothing when it cannot be
// read. Only an ordinary file is read: a pipe would block the start for good,
// a device would be read without end.
std::optional<QByteArray> readHive(const QString& path) {
    const QByteArray native = nativePath(path);
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return QByteArray();
        return std::nullopt;
    }
    QFile f;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > kMaxHiveBytes ||
        !f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return std::nullopt;
    }
    // As large as the file says it is; more only when it grew meanwhile.
    QByteArray bytes = f.read(std::min<qint64>(st.st_size, kMaxHiveBytes) + 1);
    while (f.error() == QFileDevice::NoError && bytes.size() <= kMaxHiveBytes && !f.atEnd()) {
        const QByteArray more = f.read(64 * 1024);
        if (more.isEmpty())
            break;
        bytes += more;
    }
    if (f.error() != QFileDevice::NoError || bytes.size() > kMaxHiveBytes)
        return std::nullopt;
    return bytes;
}

HiveText loadForReading(const QString& path) {
    const auto content = hiveContent(readHive(path).value_or(QByteArray()));
    return content ? HiveText(content->text, content->encoding != HiveEncoding::Ansi)
                   : HiveText(QByteArray());
}

// Advisory lock on a sibling file: the hive itself is replaced by rename, so a
// lock on its inode would not hold across writers.
class HiveLock {
public:
    explicit HiveLock(const QString& hive) {
        const QByteArray lock = nativePath(hive + QStringLiteral(".lock"));
        const bool ownerOnly = machineFileMode() == FileMode::Private;
        fd_ = ::open(lock.constData(), O_RDWR | O_CREAT | O_NONBLOCK | O_CLOEXEC,
                     ownerOnly ? 0600 : 0666);
        // Another user's lock file of a shared machine root may be read-only
        // for us; flock works on a read-only descriptor too.
        if (fd_ < 0)
            fd_ = ::open(lock.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        struct stat st;
        if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || !S_ISREG(st.st_mode))) {
            ::close(fd_);
            fd_ = -1;
        }
        if (fd_ < 0)
            return;
        if (ownerOnly && (st.st_mode & 077) != 0 && st.st_uid == ::geteuid())
            ::fchmod(fd_, st.st_mode & 0600);
        // Writers queue; one that cannot get the lock in time writes nothing
        // and says why, instead of holding up the program for good.
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(system().lockWaitMs());
        while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
            const bool busy = errno == EWOULDBLOCK || errno == EINTR;
            if (busy && std::chrono::steady_clock::now() < deadline) {
                waitAMomentForALock();
                continue;
            }
            ::close(fd_);
            fd_ = -1;
            if (busy)
                throw Error(Message::SettingsBusy, {hive});
            return;
        }
    }
    ~HiveLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;
    bool held() const { return fd_ >= 0; }

private:
    int fd_ = -1;
};

// The first lines registry editors write: the REGEDIT4 export and the newer
// editor's (a UTF-8 byte-order mark before it is allowed).
bool startsWithHeader(QByteArrayView bytes) {
    if (bytes.startsWith("\xef\xbb\xbf"))
        bytes = bytes.sliced(3);
    const qsizetype end = bytes.indexOf('\n');
    const QByteArrayView first = (end < 0 ? bytes : bytes.first(end)).trimmed();
    return first.compare("REGEDIT4", Qt::CaseInsensitive) == 0 ||
           first.compare("Windows Registry Editor Version 5.00", Qt::CaseInsensitive) == 0;
}

// A file that is no registry file at all: something other than blanks, no
// editor's first line and not one key that can be read. A file with a
// UTF-16 byte-order mark is the newer editor's export, not damage. Anything
// less is kept and read as far as it goes.
bool isDamaged(const QByteArray& bytes) {
    if (QByteArrayView(bytes).trimmed().isEmpty() || bytes.startsWith("\xff\xfe") ||
        bytes.startsWith("\xfe\xff") || startsWithHeader(bytes))
        return false;
    // The newer editor's export without its mark reads as UTF-16 all the same.
    const auto content = hiveContent(bytes);
    if (content && content->encoding != HiveEncoding::Ansi)
        return false;
    return !HiveText(bytes).holdsAnyKey();
}

// Far larger than any hive: no settings file of this program.
bool tooLargeForAHive(const QString& path) {
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > kMaxHiveBytes;
}

// The whole part of a hive that was cut short: a UTF-16 file of an odd
// length loses its odd byte, a last line cut short goes. Nothing when the
// hive is whole.
std::optional<QByteArray> wholePartOf(const QByteArray& bytes) {
    QByteArray file = bytes;
    bool cut = false;
    if (!hiveContent(file) && file.size() % 2 == 1) {
        const auto shorter = hiveContent(file.chopped(1));
        if (shorter && shorter->encoding != HiveEncoding::Ansi) {
            file.chop(1);
            cut = true;
        }
    }
    const auto content = hiveContent(file);
    if (!content)
        return std::nullopt;
    QByteArray text = content->text;
    if (const auto whole = HiveText(text, content->encoding != HiveEncoding::Ansi).wholePart()) {
        text = *whole;
        cut = true;
    }
    if (!cut)
        return std::nullopt;
    return hiveFileBytes(text, *content);
}

struct Finding {
    HiveDamage damage;
    QByteArray whole; // what stays of a hive cut short
};

std::optional<Finding> damageIn(const QString& path) {
    const auto bytes = readHive(path);
    if (!bytes) {
        if (tooLargeForAHive(path))
            return Finding{HiveDamage::TooLarge, {}};
        return std::nullopt;
    }
    if (isDamaged(*bytes))
        return Finding{HiveDamage::NoHive, {}};
    if (auto whole = wholePartOf(*bytes))
        return Finding{HiveDamage::CutShort, std::move(*whole)};
    return std::nullopt;
}

enum class Change { Refused, None, Made };

// Lock, read, change, replace. A file that exists but cannot be read is never
// written over.
template <typename F> bool modifyHive(const QString& path, F change) {
    if (!ensureMachineFolder(QFileInfo(path).absolutePath()))
        return false;
    HiveLock lock(path);
    if (!lock.held())
        return false;
    const auto bytes = readHive(path);
    if (!bytes || isDamaged(*bytes))
        return false; // nothing is added to a file that is no hive
    // Written back in the encoding it has: never a block of another one.
    const auto content = hiveContent(*bytes);
    if (!content)
        return false;
    HiveText text(content->text, content->encoding != HiveEncoding::Ansi);
    switch (change(text)) {
    case Change::Refused:
        return false;
    case Change::None:
        return true;
    case Change::Made:
        break;
    }
    // The hive answers as the registry does: with a status, the text is the caller's.
    try {
        replaceFile(path, hiveFileBytes(text.bytes(), *content), machineFileMode());
    } catch (const FileError&) {
        return false;
    }
    return true;
}

} // namespace

RegistryHive::RegistryHive(QString file) : file_(std::move(file)) {}

bool RegistryHive::keyExists(const QString& keyPath) const {
    const auto key = normalizedKey(keyPath);
    return key && loadForReading(file_).keyExists(*key);
}

bool RegistryHive::createKey(const QString& keyPath) {
    const auto key = normalizedKey(keyPath);
    if (!key)
        return false;
    if (keyExists(*key))
        return true;
    return modifyHive(file_, [&](HiveText& text) {
        if (text.keyExists(*key))
            return Change::None;
        text.appendBlock(*key, {});
        return Change::Made;
    });
}

std::optional<RegValue> RegistryHive::readValue(const QString& keyPath, const QString& name) const {
    const auto key = normalizedKey(keyPath);
    if (!key)
        return std::nullopt;
    const HiveText text = loadForReading(file_);
    const auto found = text.values(*key, name);
    // As an import would: the last readable line of the name wins.
    for (qsizetype k = found.size() - 1; k >= 0; --k)
        if (auto v = text.value(*found[k]))
            return v;
    return std::nullopt;
}

bool RegistryHive::writeValue(const QString& keyPath, const QString& name, const RegValue& value) {
    const auto key = normalizedKey(keyPath);
    const auto prefix = namePrefix(name);
    if (!key || !prefix)
        return false;
    return modifyHive(file_, [&](HiveText& text) {
        const auto found = text.values(*key, name);
        if (!found.isEmpty()) {
            // Keep one value: the last line takes the data (with its own
            // spelling and spacing), earlier lines of the same name go.
            const Entry& last = *found.last();
            text.replace(last.first, last.count, text.formatted(text.prefixOf(last), value));
            for (qsizetype k = found.size() - 2; k >= 0; --k)
                text.replace(found[k]->first, found[k]->count, {});
            return Change::Made;
        }
        const QList<QByteArray> lines = text.formatted(*prefix, value);
        const qsizetype at = text.insertionLine(*key);
        if (at >= 0)
            text.insertAfter(at, lines);
        else if (text.keyExists(*key))
            text.appendBlock(*key, lines); // implied by a subkey: give it a header
        else
            return Change::Refused;
        return Change::Made;
    });
}

std::optional<SetAside> RegistryHive::setAsideIfDamaged() {
    if (!damageIn(file_))
        return std::nullopt;
    HiveLock lock(file_);
    const auto found = damageIn(file_); // as it is now that no writer is at it
    if (!lock.held() || !found)
        return std::nullopt;
    // Beside the hive, named by the time; never over an earlier one.
    const QString stem =
        file_ + QLatin1Char('.') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd_HH-mm-ss")) +
        QStringLiteral(".damaged");
    const QByteArray from = nativePath(file_);
    for (int n = 1; n < 100; ++n) {
        const QString to = n == 1 ? stem : stem + QLatin1Char('-') + QString::number(n);
        const QByteArray kept = nativePath(to);
        if (::link(from.constData(), kept.constData()) != 0) {
            if (errno != EEXIST)
                return std::nullopt;
            continue;
        }
        if (found->damage != HiveDamage::CutShort) {
            ::unlink(from.constData());
            return SetAside{found->damage, to};
        }
        // What was whole stays the hive; untouched when it cannot be written.
        try {
            replaceFile(file_, found->whole, machineFileMode());
        } catch (const FileError&) {
            ::unlink(kept.constData());
            return std::nullopt;
        }
        return SetAside{found->damage, to};
    }
    return std::nullopt;
}

bool RegistryHive::deleteValue(const QString& keyPath, const QString& name) {
    const auto key = normalizedKey(keyPath);
    if (!key || !readValue(*key, name))
        return false;
    return modifyHive(file_, [&](HiveText& text) {
        const auto found = text.values(*key, name);
        if (found.isEmpty())
            return Change::Refused;
        for (qsizetype k = found.size() - 1; k >= 0; --k)
            text.replace(found[k]->first, found[k]->count, {});
        return Change::Made;
    });
}

} // namespace kv::platform
