// The profile writer on arbitrary files and fields. The input holds the
// section, the key and the value, each ended by a byte 1, then the file.
#include "base/Error.h"
#include "core/ProfileWriter.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The next field up to a byte 1, without the bytes the writer's checks refuse.
QString takeField(QByteArrayView& rest, const char* refused, const char* fallback) {
    const qsizetype end = rest.indexOf('\x01');
    QByteArray field = (end < 0 ? rest : rest.first(end)).toByteArray();
    rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    for (const char* c = refused; *c; ++c)
        field.replace(*c, "");
    field.replace('\0', "");
    return QString::fromUtf8(field.isEmpty() ? QByteArray(fallback) : field);
}

template <class Text> Text trimBlanks(Text s) {
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

// The file's bytes once the writer has put the record in; nothing when it
// refuses the fields (blank names, a character the file's page lacks).
std::optional<QByteArray> written(const QString& path, const QString& section, const QString& key,
                                  const QString& value) {
    try {
        kv::writePrivateProfileString(section, key, value, path);
    } catch (const kv::platform::FileError&) {
        check(false); // a file in a folder of our own is always written
    } catch (const kv::Error&) {
        return std::nullopt;
    }
    QFile f(path);
    check(f.open(QIODevice::ReadOnly));
    return f.readAll();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const QTemporaryDir dir;
    const QString path = dir.filePath("cred.txt");
    QByteArrayView rest(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString section = takeField(rest, "\r\n]", "s");
    const QString key = takeField(rest, "\r\n=", "k");
    const QString value = takeField(rest, "\r\n", "");
    const QByteArrayView file = rest;
    {
        QFile f(path);
        check(f.open(QIODevice::WriteOnly | QIODevice::Truncate) &&
              f.write(file.data(), file.size()) == file.size());
    }
    const std::optional<QByteArray> once = written(path, section, key, value);
    if (!once)
        return 0;
    // The record's line: the key as given, or the stored spelling of it.
    // Looked for in the file's text bytes (a UTF-16 file's are not its own).
    const kv::platform::TextCodec codec = kv::platform::TextCodec::forBytes(file);
    const QByteArray text = codec.textBytes(*once);
    const QByteArray tail = '=' + codec.encode(value) + "\r\n";
    bool found = false;
    for (qsizetype at = text.indexOf(tail); at >= 0 && !found; at = text.indexOf(tail, at + 1)) {
        const qsizetype begin =
            std::max(text.lastIndexOf('\n', at), text.lastIndexOf('\r', at)) + 1;
        const QByteArrayView name = trimBlanks(QByteArrayView(text).sliced(begin, at - begin));
        found = codec.decode(name).compare(trimBlanks(key), Qt::CaseInsensitive) == 0;
    }
    check(found);

    // Writing the same record again finds it and changes nothing, unless the
    // record line itself reads as a section line ("[a]=b", "[a=b]").
    const QString line = trimBlanks(key + '=' + value);
    const bool readsAsSection =
        !line.isEmpty() && line.front() == '[' && line.lastIndexOf(']') >= 1;
    if (!readsAsSection)
        check(written(path, section, key, value) == once);
    return 0;
}
