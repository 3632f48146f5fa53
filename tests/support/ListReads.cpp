#include "ListReads.h"

#include "platform/CodePage.h"

#include <stdexcept>
#include <sys/mman.h>
#include <unistd.h>

namespace kvtest {

QStringList listLines(const QString& path, kv::ListSplit split) {
    return kv::ListFile(path, split).store().toStringList();
}

QStringList loadWhole(const QString& path) {
    return listLines(path, kv::ListSplit::Whole);
}

QStringList loadNonEmptyLines(const QString& path) {
    return listLines(path, kv::ListSplit::NonEmptyLines);
}

QStringList linesOfBytes(QByteArrayView bytes, kv::ListSplit split) {
    const int fd = ::memfd_create("list", MFD_CLOEXEC);
    if (fd < 0)
        throw std::runtime_error("memfd_create failed");
    for (qsizetype done = 0; done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, size_t(bytes.size() - done));
        if (n <= 0) {
            ::close(fd);
            throw std::runtime_error("cannot write the file in memory");
        }
        done += n;
    }
    // Opened anew by its name, as the list opens a file.
    const QStringList lines = listLines("/proc/self/fd/" + QString::number(fd), split);
    ::close(fd);
    return lines;
}

QStringList nonEmptyLinesByRule(QByteArrayView bytes) {
    const kv::platform::TextCodec codec = kv::platform::TextCodec::forBytes(bytes);
    const qsizetype eof = bytes.indexOf('\x1a');
    QByteArray text = (eof < 0 ? bytes : bytes.first(eof)).toByteArray();
    text.remove(0, codec.markLength(text));
    text.replace("\r", "");
    QStringList lines;
    for (const QByteArray& line : text.split('\n'))
        if (!line.isEmpty())
            lines.append(codec.decode(line));
    return lines;
}

} // namespace kvtest
