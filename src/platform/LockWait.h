#pragma once
// How a writer passes the moments it waits for another writer's lock (the
// settings file's, a credential file's).
#include <functional>

namespace kv::platform {

// One short wait: a sleep of a few milliseconds, or the step put in place.
void waitAMomentForALock();
// The program's windows put a step here that keeps them painting while a
// writer waits; an empty one sleeps again.
void setLockWaitStep(std::function<void()> step);

} // namespace kv::platform
