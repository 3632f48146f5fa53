// The two line splitters on arbitrary bytes: no crash, and the lines put back
// together read as the input does, line ends aside (each line in the page it is
// read in). The line-by-line split is the list's reader on a file in memory.
#include "base/Error.h"
#include "core/CredentialFile.h"
#include "platform/CodePage.h"

#include <cstdint>
#include <cstdlib>
#include <sys/mman.h>
#include <unistd.h>

namespace {

void check(bool ok) {
    if (!ok)
        std::abort();
}

QStringList nonEmptyLines(QByteArrayView input) {
    const int fd = ::memfd_create("input", MFD_CLOEXEC);
    check(fd >= 0);
    check(::write(fd, input.data(), size_t(input.size())) == ssize_t(input.size()));
    const QStringList lines =
        kv::ListFile("/proc/self/fd/" + QString::number(fd), kv::ListSplit::NonEmptyLines)
            .store()
            .toStringList();
    ::close(fd);
    return lines;
}

// The whole-text split: up to the first NUL, every line end made one LF.
// The list shows no byte-order mark before a first line in UTF-8.
void dropBom(QByteArray& text, const kv::platform::TextCodec& codec) {
    text.remove(0, codec.markLength(text));
}

// The input's text bytes: those of a UTF-16 file, any other file's own.
void checkWholeText(QByteArrayView file) {
    const kv::platform::TextCodec codec = kv::platform::TextCodec::forBytes(file);
    const QByteArray input = codec.textBytes(file.toByteArray());
    const qsizetype nul = input.indexOf('\0');
    QByteArray expected = nul < 0 ? input : input.first(nul);
    dropBom(expected, codec);
    expected.replace("\r\n", "\n").replace('\r', '\n');
    if (!expected.isEmpty() && !expected.endsWith('\n'))
        expected += '\n';
    QString joined;
    for (const QString& line : kv::splitWholeText(file)) {
        check(!line.contains(u'\r') && !line.contains(u'\n'));
        joined += line + u'\n';
    }
    check(joined == codec.decode(expected));
}

// The line-by-line split: up to the first byte 26, no CR anywhere, no empty line.
void checkNonEmptyLines(QByteArrayView file) {
    const kv::platform::TextCodec codec = kv::platform::TextCodec::forBytes(file);
    const QByteArray input = codec.textBytes(file.toByteArray());
    const qsizetype eof = input.indexOf('\x1a');
    QByteArray expected = eof < 0 ? input : input.first(eof);
    dropBom(expected, codec);
    expected.replace("\r", "");
    QString joined;
    for (const QString& line : nonEmptyLines(file)) {
        check(!line.isEmpty() && !line.contains(u'\r') && !line.contains(u'\n'));
        joined += line + u'\n';
    }
    QByteArray kept;
    for (const QByteArray& line : expected.split('\n'))
        if (!line.isEmpty())
            kept += line + '\n';
    check(joined == codec.decode(kept));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArrayView input(reinterpret_cast<const char*>(data), qsizetype(size));
    // A form of Unicode that is not read (UTF-16 BE, UTF-32, UTF-16 cut
    // short) is refused by the list's reader as by the page's choice.
    try {
        kv::platform::TextCodec::forBytes(input);
    } catch (const kv::Error&) {
        bool refused = false;
        try {
            nonEmptyLines(input);
        } catch (const kv::Error&) {
            refused = true;
        }
        check(refused);
        return 0;
    }
    checkWholeText(input);
    checkNonEmptyLines(input);
    return 0;
}
