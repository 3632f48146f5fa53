// The profile writer's edit on arbitrary files and fields. The input holds the
// section, the key and the value, each ended by a byte 1, then the file.
#include "platform/CodePage.h"
#include "core/ProfileWriter.h"

#include <algorithm>

#include <cstdint>
#include <cstdlib>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

// The next field up to a byte 1, without the bytes the caller's checks refuse.
QByteArray takeField(QByteArrayView& rest, const char* refused, const char* fallback) {
    const qsizetype end = rest.indexOf('\x01');
    QByteArray field = (end < 0 ? rest : rest.first(end)).toByteArray();
    rest = end < 0 ? QByteArrayView() : rest.sliced(end + 1);
    for (const char* c = refused; *c; ++c)
        field.replace(*c, "");
    field.replace('\0', "");
    return field.isEmpty() ? QByteArray(fallback) : field;
}

QByteArrayView trimBlanks(QByteArrayView s) {
    while (!s.isEmpty() && (s.front() == ' ' || s.front() == '\t'))
        s = s.sliced(1);
    while (!s.isEmpty() && (s.back() == ' ' || s.back() == '\t'))
        s.chop(1);
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArrayView rest(reinterpret_cast<const char*>(data), qsizetype(size));
    const QByteArray section = takeField(rest, "\r\n]", "s");
    const QByteArray key = takeField(rest, "\r\n=", "k");
    const QByteArray value = takeField(rest, "\r\n", "");
    const QByteArrayView file = rest;

    const QByteArray once = kv::applyProfileString(file, section, key, value);
    // The record's line: the key as given, or the stored spelling of it.
    const QByteArray tail = '=' + value + "\r\n";
    bool found = false;
    for (qsizetype at = once.indexOf(tail); at >= 0 && !found; at = once.indexOf(tail, at + 1)) {
        const qsizetype begin =
            std::max(once.lastIndexOf('\n', at), once.lastIndexOf('\r', at)) + 1;
        const QByteArrayView name = trimBlanks(QByteArrayView(once).sliced(begin, at - begin));
        found = kv::platform::decode(name).compare(kv::platform::decode(trimBlanks(key)),
                                                   Qt::CaseInsensitive) == 0;
    }
    check(found);
    const QByteArray record = key + tail;

    // Writing the same record again finds it and changes nothing, unless the
    // record line itself reads as a section line ("[a]=b", "[a=b]").
    const QByteArrayView line = trimBlanks(QByteArrayView(record).chopped(2));
    const bool readsAsSection =
        !line.isEmpty() && line.front() == '[' && line.lastIndexOf(']') >= 1;
    if (!readsAsSection)
        check(kv::applyProfileString(once, section, key, value) == once);
    return 0;
}
