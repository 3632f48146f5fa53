#pragma once
// One running copy for each machine root. The first start holds a lock and
// listens on a local socket in the user's private runtime folder; a later
// start asks it to show its window and ends, before it has read or written
// anything of its own.
#include <QObject>
#include <QString>
#include <memory>

class QLockFile;
class QSocketNotifier;

namespace kv::platform {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    // key: what makes two starts the same program (the machine root's folder).
    explicit SingleInstance(const QString& key, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when another copy runs and has shown its window: this one ends.
    // Otherwise this copy becomes the running one and listens.
    bool handOver();
    // The socket's path; empty when no private runtime folder could be made,
    // or when its name is too long for a socket.
    QString socketPath() const { return path_; }
    bool listening() const { return listener_ >= 0; }
    // The socket and the lock go, as when the program ends.
    void release();

signals:
    // A later start asked for the window.
    void showRequested();

private:
    bool askRunningCopy() const;
    void listen();
    void acceptAll();
    void stopListening();

    QString path_;
    const char* unusable_ = nullptr; // why there is no socket, when there is none
    std::unique_ptr<QLockFile> lock_;
    int listener_ = -1;
    QSocketNotifier* notifier_ = nullptr;
};

} // namespace kv::platform
