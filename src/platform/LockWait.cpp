#include "platform/LockWait.h"

#include <chrono>
#include <thread>

namespace kv::platform {

namespace {
std::function<void()>& step() {
    static std::function<void()> installed;
    return installed;
}
} // namespace

void waitAMomentForALock() {
    if (step())
        step()();
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void setLockWaitStep(std::function<void()> s) {
    step() = std::move(s);
}

} // namespace kv::platform
