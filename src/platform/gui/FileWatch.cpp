#include "platform/gui/FileWatch.h"

#include "platform/NativePath.h"

#include <QFileInfo>
#include <QFileSystemWatcher>

namespace kv::platform {

bool FileWatch::State::operator==(const State& o) const {
    const auto same = [](const timespec& a, const timespec& b) {
        return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
    };
    return exists == o.exists && (!exists || (dev == o.dev && ino == o.ino && size == o.size &&
                                              same(mtime, o.mtime) && same(ctime, o.ctime)));
}

FileWatch::FileWatch(QObject* parent) : QObject(parent), watcher_(new QFileSystemWatcher(this)) {
    quiet_.setSingleShot(true);
    quiet_.setInterval(kQuietMs);
    connect(&quiet_, &QTimer::timeout, this, &FileWatch::check);
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, &FileWatch::heard);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &FileWatch::heard);
}

// An event is about the file only when the file is not as it was at the last
// one: files made, renamed or removed beside it are let be. Each event of the
// file's own starts the wait for quiet again, a writer's many events giving
// one look once they are over, but a writer that never stops is still looked
// at a second after it began.
void FileWatch::heard() {
    if (path_.isEmpty())
        return;
    const State now = State::of(path_);
    if (now == heard_)
        return;
    heard_ = now;
    if (!quiet_.isActive())
        wait_.start();
    else if (wait_.elapsed() >= kLongestWaitMs)
        return; // the wait running ends as it is
    quiet_.start();
}

void FileWatch::watch(const QString& path, const State& asRead) {
    if (path != path_) {
        stop();
        path_ = path;
    }
    const bool replaced = !asRead.sameFile(seen_);
    seen_ = asRead;
    heard_ = asRead;
    rewatch(replaced);
    wait_.start();
    quiet_.start(); // a change made before the watch was set is heard too
}

void FileWatch::stop() {
    quiet_.stop();
    const QStringList all = watcher_->files() + watcher_->directories();
    if (!all.isEmpty())
        watcher_->removePaths(all);
    path_.clear();
    folders_.clear();
    seen_ = State();
    heard_ = State();
}

FileWatch::State FileWatch::State::of(const QString& path) {
    State s;
    struct stat st {};
    if (path.isEmpty() || ::stat(nativePath(path).constData(), &st) != 0)
        return s;
    s.exists = true;
    s.dev = st.st_dev;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime = st.st_mtim;
    s.ctime = st.st_ctim;
    return s;
}

// The folder of the name and, for a link, the folder of the file it names:
// a replace happens there. A file replaced by rename is another file, to be
// watched in its turn; the watch of the old one would only see the old one.
void FileWatch::rewatch(bool replaced) {
    const QFileInfo info(path_);
    QStringList folders{info.absolutePath()};
    QString target = info.canonicalFilePath();
    if (target.isEmpty() && info.isSymLink())
        target = info.symLinkTarget(); // a file not made yet: where it will be
    if (!target.isEmpty() && QFileInfo(target).absolutePath() != folders[0])
        folders << QFileInfo(target).absolutePath();
    if (folders != folders_) {
        if (!watcher_->directories().isEmpty())
            watcher_->removePaths(watcher_->directories());
        watcher_->addPaths(folders);
        folders_ = folders;
    }
    const bool watched = watcher_->files().contains(path_);
    if (watched && replaced)
        watcher_->removePath(path_);
    if ((!watched || replaced) && info.isFile())
        watcher_->addPath(path_);
}

void FileWatch::check() {
    if (path_.isEmpty())
        return;
    rewatch(!State::of(path_).sameFile(seen_));
    const State now = State::of(path_); // after the watch is set: a later change is heard
    heard_ = now;
    if (now == seen_)
        return;
    seen_ = now;
    emit changed(path_);
}

} // namespace kv::platform
