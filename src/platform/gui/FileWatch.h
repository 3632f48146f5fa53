#pragma once
// Tells when another program changes a file on disk: written in place, or
// replaced by a rename (a sync tool, an editor), or made where there was none.
// The file and its folder are watched, so a replace is seen and the new file
// watched in turn; an event in the folder counts only when the file itself is
// not as it was, so a busy folder holds nothing back. A change is reported
// once the writer has been quiet for a moment (and at the latest a second
// after it began), and only when the file is not as it was when last taken:
// the program's own writes, which it loads at once, are not reported again.
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <sys/stat.h>

class QFileSystemWatcher;

namespace kv::platform {

class FileWatch : public QObject {
    Q_OBJECT
public:
    // What a file is like on disk, enough to tell that it changed.
    struct State {
        bool exists = false;
        dev_t dev = 0;
        ino_t ino = 0;
        off_t size = 0;
        timespec mtime{};
        timespec ctime{};
        static State of(const QString& path);
        bool sameFile(const State& o) const { return dev == o.dev && ino == o.ino; }
        bool operator==(const State& o) const;
    };

    explicit FileWatch(QObject* parent = nullptr);

    // Watches this file from now on, taken as it was when it was read (its
    // state looked at before the read: a change made meanwhile is reported).
    // Another path ends the watch of the one before.
    void watch(const QString& path, const State& asRead);
    void stop();
    const QString& path() const { return path_; }

    static constexpr int kQuietMs = 150;
    static constexpr int kLongestWaitMs = 1000;

signals:
    // The file differs from when it was last taken (and is taken so now).
    void changed(const QString& path);

private:
    void heard();
    void rewatch(bool replaced);
    void check();

    QFileSystemWatcher* watcher_;
    QTimer quiet_;
    QString path_;
    QStringList folders_;
    State seen_;
    State heard_;        // the file at the last event that was about it
    QElapsedTimer wait_; // since the first event of the running wait
};

} // namespace kv::platform
