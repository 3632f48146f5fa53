#pragma once
// A wait the program counts down (a copied cell's clear). The machine gives
// it (System::countdown): the real one runs on the event loop's precise timer;
// another machine may give one whose time is moved from outside.
#include <functional>
#include <memory>

namespace kv::platform {

class Countdown {
public:
    virtual ~Countdown() = default;
    // Calls `done` once `ms` have passed from now; a running wait starts again.
    virtual void start(int ms, std::function<void()> done) = 0;
    virtual void stop() = 0;
    virtual bool running() const = 0;
    // -1 when it is not running.
    virtual int remainingMs() const = 0;
};

// One on the event loop's precise timer, as the real machine gives it.
std::unique_ptr<Countdown> realCountdown();

} // namespace kv::platform
