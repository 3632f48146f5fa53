/*
 * Counts down one wait at a time on a single-shot Qt timer, whose timeout runs the stored callback
 * from the event loop.
 */
#include "platform/Countdown.h"

#include <QTimer>

#include <memory>

namespace kv::platform {

namespace {

class TimerCountdown : public Countdown {
public:
    TimerCountdown() {
        timer_.setSingleShot(true);
        timer_.setTimerType(Qt::PreciseTimer); // a coarse timer may end up to 1.5 s early
        QObject::connect(&timer_, &QTimer::timeout, [this] { done_(); });
    }
    void start(int ms, std::function<void()> done) override {
        // A wait still running loses its callback here; the timer then restarts with the full new
        // time.
        done_ = std::move(done);
        timer_.start(ms);
    }
    void stop() override { timer_.stop(); }
    bool running() const override { return timer_.isActive(); }
    // 0 when the timeout is overdue but not yet delivered.
    int remainingMs() const override { return timer_.remainingTime(); }

private:
    QTimer timer_;
    std::function<void()> done_;
};

} // namespace

std::unique_ptr<Countdown> realCountdown() {
    return std::make_unique<TimerCountdown>();
}

} // namespace kv::platform
