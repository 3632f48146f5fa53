#pragma once
// A slow yes/no check kept off the GUI thread, so that typing never waits for
// it. At most one check runs at a time; a request made while one runs waits
// for it, and a newer request replaces a waiting one, so fast typing leaves no
// backlog. Only the answer to the latest request is delivered, on the GUI thread.
#include <QFutureWatcher>
#include <QObject>
#include <functional>

namespace kv::ui {

class LatestCheck : public QObject {
    Q_OBJECT
public:
    using Job = std::function<bool()>; // runs on a worker: it must touch no GUI state
    explicit LatestCheck(QObject* parent = nullptr);
    ~LatestCheck() override; // waits for a running check

    void request(Job job);
    // Drops the waiting request and ignores the answer of the running one.
    void cancel();
    // A request has been made whose answer has not come yet.
    bool pending() const { return pending_; }

signals:
    void answered(bool yes);

private:
    void startNext();
    void finished();

    QFutureWatcher<bool> watcher_;
    Job waiting_;
    bool pending_ = false;
    bool running_ = false;  // until its finished signal has come
    bool starting_ = false; // a start is queued
};

} // namespace kv::ui
