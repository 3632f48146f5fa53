#include "platform/HeapReuse.h"

#include <cstdlib> // names the C library (__GLIBC__)
#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kv::platform {

#if defined(__GLIBC__)

namespace {
// glibc's own defaults.
constexpr int kDefaultMmapMax = 65536;
constexpr int kDefaultTrimThreshold = 128 * 1024;
// More than any heap of this program holds free at a time.
constexpr int kKeepUpTo = 1 << 30;
} // namespace

// No block is mapped on its own (above 32 MiB glibc always would), and the
// free top of the heap is not given back until the end.
KeepFreedBlocks::KeepFreedBlocks() {
    mallopt(M_MMAP_MAX, 0);
    mallopt(M_TRIM_THRESHOLD, kKeepUpTo);
}

KeepFreedBlocks::~KeepFreedBlocks() {
    mallopt(M_TRIM_THRESHOLD, kDefaultTrimThreshold);
    mallopt(M_MMAP_MAX, kDefaultMmapMax);
    malloc_trim(0);
}

#else

KeepFreedBlocks::KeepFreedBlocks() = default;
KeepFreedBlocks::~KeepFreedBlocks() = default;

#endif

} // namespace kv::platform
