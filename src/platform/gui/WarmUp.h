#pragma once
// Work that the start would otherwise wait for, done on a helper thread in the
// meantime: the thread is joined by wait() or at the latest when the object ends.
#include <thread>

namespace kv::platform {

class WarmUp {
public:
    explicit WarmUp(void (*job)());
    ~WarmUp();
    void wait();

    WarmUp(const WarmUp&) = delete;
    WarmUp& operator=(const WarmUp&) = delete;

private:
    std::thread thread_;
};

// Reads the system's font configuration and font caches, which the first
// font the toolkit looks up needs. May run before the application object.
void readFontConfiguration();
// Connects to the session bus, which the toolkit asks at the first window
// with a list in it (for a screen reader) and the tray asks later. Needs the
// application object.
void connectSessionBus();

} // namespace kv::platform
