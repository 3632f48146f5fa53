#pragma once
// The system's font configuration is read on a helper thread while the
// toolkit connects to the display; the first use of a font then finds it read.
#include <thread>

namespace kv::platform {

class FontWarmUp {
public:
    FontWarmUp();
    ~FontWarmUp();
    // Waits until the configuration is read. Call before the first font is used.
    void wait();

    FontWarmUp(const FontWarmUp&) = delete;
    FontWarmUp& operator=(const FontWarmUp&) = delete;

private:
    std::thread reader_;
};

} // namespace kv::platform
