#include "toolkit/LatestCheck.h"

#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>

namespace kv::ui {

LatestCheck::LatestCheck(QObject* parent) : QObject(parent) {
    connect(&watcher_, &QFutureWatcher<bool>::finished, this, &LatestCheck::finished);
}

LatestCheck::~LatestCheck() {
    watcher_.waitForFinished();
}

void LatestCheck::request(Job job) {
    waiting_ = std::move(job);
    pending_ = true;
    // The check starts a moment later, once the box has repainted: Qt queues
    // a repaint behind every other event, so a start at zero time would still
    // come first, and the check's memory traffic would slow the repaint.
    if (!running_ && !starting_) {
        starting_ = true;
        QTimer::singleShot(1, Qt::PreciseTimer, this, [this] {
            starting_ = false;
            if (!running_ && waiting_)
                startNext();
        });
    }
}

void LatestCheck::cancel() {
    waiting_ = nullptr;
    pending_ = false;
}

void LatestCheck::startNext() {
    Job job = std::move(waiting_);
    waiting_ = nullptr;
    running_ = true;
    watcher_.setFuture(QtConcurrent::run([job = std::move(job)] {
        try {
            return job();
        } catch (...) {
            return false; // a check that cannot finish verifies nothing
        }
    }));
}

// The running check's answer is stale when another request waits.
void LatestCheck::finished() {
    running_ = false;
    if (waiting_) {
        startNext();
        return;
    }
    if (!pending_)
        return;
    pending_ = false;
    emit answered(watcher_.result());
}

} // namespace kv::ui
