#include "platform/Process.h"

#include <sys/prctl.h>
#include <sys/resource.h>
#include <unistd.h>

namespace kv::platform {

bool disableCoreDumps() {
    const struct rlimit none { 0, 0 };
    const bool limited = ::setrlimit(RLIMIT_CORE, &none) == 0;
    const bool undumpable = ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) == 0;
    return limited && undumpable;
}

// On Linux a thread's nice value is its own, set through its thread id.
void yieldToTheWindow() {
    ::setpriority(PRIO_PROCESS, id_t(::gettid()), 10);
}

} // namespace kv::platform
