#pragma once
// How the process's heap hands out and takes back large blocks.

namespace kv::platform {

// While one lives, a large block that is freed stays with the process and the
// next one of its size is carved from it, instead of being mapped from the
// system anew, faulted in page by page and unmapped again: the text box lays
// out a long line again at every key, in tens of megabytes that it frees each
// time. At its end the defaults come back and the memory kept meanwhile goes
// back to the system. A no-op where the heap has no such settings.
class KeepFreedBlocks {
public:
    KeepFreedBlocks();
    ~KeepFreedBlocks();

    KeepFreedBlocks(const KeepFreedBlocks&) = delete;
    KeepFreedBlocks& operator=(const KeepFreedBlocks&) = delete;
};

} // namespace kv::platform
