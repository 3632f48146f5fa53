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
    // Every event only starts the wait again: a writer's many events, or a
    // busy folder, give one look once they are over.
    const auto soon = [this] { quiet_.start(); };
    connect(watcher_, &QFileSystemWatcher::fileChanged, this, soon);
    connect(watcher_, &QFileSystemWatcher::directoryChanged, this, soon);
}

void FileWatch::watch(const QString& path, const State& asRead) {
    if (path != path_) {
        stop();
        path_ = path;
    }
    const bool replaced = !asRead.sameFile(seen_);
    seen_ = asRead;
    rewatch(replaced);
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
    const QString target = info.canonicalFilePath();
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
    if ((!watched || replaced) && info.exists())
        watcher_->addPath(path_);
}

void FileWatch::check() {
    if (path_.isEmpty())
        return;
    rewatch(!State::of(path_).sameFile(seen_));
    const State now = State::of(path_); // after the watch is set: a later change is heard
    if (now == seen_)
        return;
    seen_ = now;
    emit changed(path_);
}

} // namespace kv::platform
