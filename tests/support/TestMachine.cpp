/*
 * Stands in for the real system behind kv::platform and changes single answers of it. The setters
 * at the end store a value in the one TestMachine, which machine() installs on first use; its
 * overrides load that value at each call and pass on to System when nothing is set. Countdowns
 * made while the test clock is on register themselves with a shared TestClock, and moveClock()
 * runs their steps in order of time on the caller's thread. The clock has no lock, so its
 * countdowns must be made, moved and destroyed on one thread.
 */
#include "TestMachine.h"

#include "platform/Countdown.h"
#include "platform/System.h"

#include <QDeadlineTimer>
#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>
#include <atomic>
#include <cerrno>

namespace kvtest {

namespace {

// The test's clock: its time moves only when the test moves it.
class TestCountdown;
struct TestClock {
    qint64 now = 0;
    // Not owned: each countdown adds itself when made and takes itself out when destroyed.
    QList<TestCountdown*> live;
};

TestClock& testClock() {
    static TestClock clock;
    return clock;
}

class TestCountdown : public kv::platform::Countdown {
public:
    TestCountdown() { testClock().live.append(this); }
    ~TestCountdown() override { testClock().live.removeOne(this); }
    void start(int ms, std::function<void()> done) override {
        // A second start replaces both the time and the step. With the clock at 200, start(500) is
        // due at 700.
        due_ = testClock().now + ms;
        done_ = std::move(done);
    }
    void stop() override { due_ = -1; }
    bool running() const override { return due_ >= 0; }
    int remainingMs() const override { return due_ < 0 ? -1 : int(due_ - testClock().now); }
    qint64 due() const { return due_; }
    // Its time has come: it stops, then its step runs.
    void end() {
        // Cleared before the step runs, so that a step which starts this countdown again keeps its
        // new time.
        due_ = -1;
        // A copy, because the step may replace done_ by a new start, or destroy this countdown,
        // while it is running.
        const std::function<void()> done = done_;
        done();
    }

private:
    qint64 due_ = -1;
    std::function<void()> done_;
};

// The password check reads it off the GUI thread, so every answer is atomic
// or guarded.
class TestMachine : public kv::platform::System {
public:
    // Off at -1, since 0 is a real limit here: the first byte already fails. For the numbers
    // below, 0 means not set.
    std::atomic<qint64> failAfter{-1};
    std::atomic<int> lockWait{0};
    std::atomic<bool> clockOfTheTest{false};
    std::atomic<qint64> largestFileBytes{0};
    std::atomic<qsizetype> largestTextUnits{0};
    std::atomic<bool> libraryFails{false};
    std::atomic<bool> noUnnamedFiles{false};
    mutable std::atomic<int> held{0};

    void holdReads(bool hold) {
        // Changed under the mutex the readers wait with, so none can check holding_ and then miss
        // the wake.
        const QMutexLocker lock(&readsMutex_);
        holding_ = hold;
        readsLetGo_.wakeAll();
    }

    void setCodeset(const QByteArray& name) {
        const QMutexLocker hold(&mutex_);
        codeset_ = name;
    }

    QByteArray codeset() const override {
        const QMutexLocker hold(&mutex_);
        return codeset_.isEmpty() ? System::codeset() : codeset_;
    }
    // The bytes up to the limit reach the file, then the disk is full.
    int writeFileBytes(int fd, QByteArrayView bytes) const override {
        const qint64 after = failAfter.load();
        // The limit holds for each call and is not used up. With a limit of 5, a write of 8 bytes
        // leaves 5 in the file and reports ENOSPC, while a write of 5 passes whole.
        if (after >= 0 && after < bytes.size()) {
            kv::platform::writeAllBytes(fd, bytes.first(after));
            return ENOSPC;
        }
        return System::writeFileBytes(fd, bytes);
    }
    ssize_t readFileBytes(int fd, char* to, size_t most) const override {
        {
            // This block ends before the real read, so the mutex is not held during it. Waiting
            // also lets go of the mutex, so several reads can be held at once and holdReads() can
            // get in.
            QMutexLocker lock(&readsMutex_);
            if (holding_) {
                ++held;
                // One deadline for the whole loop: a wake without a release goes back to waiting
                // but does not begin the five seconds anew.
                QDeadlineTimer deadline(5000);
                while (holding_ && !deadline.hasExpired())
                    readsLetGo_.wait(&readsMutex_, deadline);
                --held;
            }
        }
        return System::readFileBytes(fd, to, most);
    }
    int copyFileBytes(int in, qint64 at, qint64 length, int out) const override {
        const qint64 after = failAfter.load();
        if (after >= 0 && after < length) {
            kv::platform::copyAllBytes(in, at, after, out);
            return ENOSPC;
        }
        return System::copyFileBytes(in, at, length, out);
    }
    // A file system without O_TMPFILE (NFS, CIFS, FUSE) refuses it so.
    int openUnnamedFile(const QByteArray& folder, int flags, mode_t mode) const override {
        if (noUnnamedFiles.load()) {
            errno = EOPNOTSUPP;
            return -1;
        }
        return System::openUnnamedFile(folder, flags, mode);
    }
    int lockWaitMs() const override {
        const int ms = lockWait.load();
        return ms > 0 ? ms : System::lockWaitMs();
    }
    std::unique_ptr<kv::platform::Countdown> countdown() const override {
        // Decided when the countdown is made; one that exists already stays on the clock it was
        // made with.
        if (clockOfTheTest.load())
            return std::make_unique<TestCountdown>();
        return System::countdown();
    }
    qint64 largestFile() const override {
        const qint64 bytes = largestFileBytes.load();
        return bytes > 0 ? bytes : System::largestFile();
    }
    qsizetype largestText() const override {
        const qsizetype units = largestTextUnits.load();
        return units > 0 ? units : System::largestText();
    }
    bool passwordLibraryStarts() const override {
        return !libraryFails.load() && System::passwordLibraryStarts();
    }

private:
    mutable QMutex readsMutex_;
    mutable QWaitCondition readsLetGo_;
    bool holding_ = false;
    mutable QMutex mutex_;
    QByteArray codeset_;
};

// Put in place at the first change, and kept: unchanged, it answers as the real one.
TestMachine& machine() {
    // Never deleted, so the pointer given to useSystem stays good until the program ends.
    static TestMachine* m = [] {
        auto* made = new TestMachine;
        kv::platform::useSystem(made);
        return made;
    }();
    return *m;
}

} // namespace

void failWritesAfter(qint64 bytes) {
    machine().failAfter.store(bytes);
}

void withoutUnnamedFiles(bool without) {
    machine().noUnnamedFiles.store(without);
}

void holdFileReads(bool hold) {
    machine().holdReads(hold);
}

int heldReads() {
    return machine().held.load();
}

void setLockWait(int ms) {
    machine().lockWait.store(ms);
}

void useTestClock(bool on) {
    machine().clockOfTheTest.store(on);
}

void moveClock(int ms) {
    TestClock& clock = testClock();
    const qint64 until = clock.now + ms;
    // Searches the list afresh each round, because a step may start, stop, add or remove
    // countdowns. Moving 250 from 0 with waits due at 100 and 300 runs the first and leaves the
    // second 50 ms; if the first step starts a wait of 100, that one runs too, at 200. Of two due
    // together, the earlier in the list goes first.
    for (;;) {
        TestCountdown* next = nullptr;
        for (TestCountdown* c : clock.live)
            if (c->running() && c->due() <= until && (!next || c->due() < next->due()))
                next = c;
        if (!next)
            break;
        // Set to the due time before the step, so that a wait started in it counts from there and
        // not from the end of the move.
        clock.now = next->due();
        next->end();
    }
    clock.now = until;
}

void setLargestFile(qint64 bytes) {
    machine().largestFileBytes.store(bytes);
}

void setLargestText(qsizetype units) {
    machine().largestTextUnits.store(units);
}

void setSystemCodeset(const QByteArray& codeset) {
    machine().setCodeset(codeset);
}

void failPasswordLibrary(bool fail) {
    machine().libraryFails.store(fail);
}

} // namespace kvtest
