/*
 * Converts names between QString and the system's bytes, and answers questions about paths with
 * direct system calls on those bytes. Failures come back as false or an empty result, not as
 * exceptions; only currentFolder falls back to a real path, "/".
 */
#include "platform/NativePath.h"

#include "platform/CodePage.h"

#include <QDir>
#include <QFileInfo>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::platform {

namespace {

bool statOf(const QString& path, struct stat& st) {
    return !path.isEmpty() && ::stat(nativePath(path).constData(), &st) == 0;
}

} // namespace

QByteArray nativePath(const QString& path) {
    return encode(path);
}

QString fromNativePath(QByteArrayView native) {
    return decode(native);
}

bool isFile(const QString& path) {
    struct stat st;
    return statOf(path, st) && S_ISREG(st.st_mode);
}

bool isFolder(const QString& path) {
    struct stat st;
    return statOf(path, st) && S_ISDIR(st.st_mode);
}

bool pathExists(const QString& path) {
    struct stat st;
    // lstat looks at the link itself, where stat would fail on one whose target is gone.
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &st) == 0;
}

bool isSymLink(const QString& path) {
    struct stat st;
    return !path.isEmpty() && ::lstat(nativePath(path).constData(), &st) == 0 &&
           S_ISLNK(st.st_mode);
}

QString resolvedPath(const QString& path) {
    if (path.isEmpty())
        return QString();
    // Given no buffer, realpath allocates the result with malloc, so it must be released with
    // free.
    std::unique_ptr<char, decltype(&std::free)> real(
        ::realpath(nativePath(path).constData(), nullptr), &std::free);
    return real ? fromNativePath(QByteArrayView(real.get())) : QString();
}

QString linkTarget(const QString& path) {
    if (!isSymLink(path))
        return QString();
    QByteArray target(PATH_MAX, '\0');
    const ssize_t n =
        ::readlink(nativePath(path).constData(), target.data(), size_t(target.size()));
    // readlink neither ends the text with a zero nor reports a cut, so a completely filled buffer
    // may hold only part of the target and is refused.
    if (n <= 0 || n >= target.size())
        return QString();
    target.truncate(n);
    const QString named = fromNativePath(target);
    if (named.startsWith(u'/'))
        return QDir::cleanPath(named);
    // For the link /a/b/l naming ../c this joins /a/b/../c and tidies it to /a/c, by text alone.
    return QDir::cleanPath(QFileInfo(path).absolutePath() + u'/' + named);
}

QStringList folderEntries(const QString& folder, EntryKind kind) {
    QStringList names;
    // O_NONBLOCK keeps the open from waiting should the name be a pipe, and O_DIRECTORY makes
    // anything but a folder fail.
    const int dirFd =
        ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
    if (dirFd < 0)
        return names;
    // On success the stream owns the descriptor and closedir closes it too; on failure it is still
    // ours to close.
    DIR* dir = ::fdopendir(dirFd);
    if (!dir) {
        ::close(dirFd);
        return names;
    }
    const unsigned char wantedType = kind == EntryKind::Files ? DT_REG : DT_DIR;
    while (const dirent* e = ::readdir(dir)) {
        if (e->d_name[0] == '.')
            continue; // ".", ".." and hidden names
        // The folder tells what most entries are; only links (and file systems
        // that do not say) are asked, so ten thousand names cost no stat each.
        bool wanted = e->d_type == wantedType;
        if (e->d_type == DT_LNK || e->d_type == DT_UNKNOWN) {
            struct stat st;
            // With flags 0 links are followed, so a link to a folder is listed among the folders.
            if (::fstatat(dirFd, e->d_name, &st, 0) != 0)
                continue; // a link that leads nowhere
            wanted = kind == EntryKind::Files ? S_ISREG(st.st_mode) : S_ISDIR(st.st_mode);
        }
        if (wanted)
            names << fromNativePath(QByteArrayView(e->d_name));
    }
    ::closedir(dir);
    return names;
}

QString currentFolder() {
    std::unique_ptr<char, decltype(&std::free)> cwd(::getcwd(nullptr, 0), &std::free);
    return cwd ? fromNativePath(QByteArrayView(cwd.get())) : QStringLiteral("/");
}

} // namespace kv::platform
