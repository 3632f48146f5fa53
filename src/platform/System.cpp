#include "platform/System.h"

#include <atomic>
#include <cerrno>
#include <langinfo.h>
#include <sodium.h>
#include <unistd.h>

namespace kv::platform {

namespace {
constexpr int kLockWaitMs = 5000;

const System g_real;
// The password check reads it off the GUI thread.
std::atomic<const System*> g_inUse{&g_real};
} // namespace

// Read once, as the system reports it when first asked.
QByteArray System::codeset() const {
    static const QByteArray name = [] {
        const char* cs = nl_langinfo(CODESET);
        return cs ? QByteArray(cs) : QByteArray();
    }();
    return name;
}

int System::writeFileBytes(int fd, QByteArrayView bytes) const {
    return writeAllBytes(fd, bytes);
}

int System::lockWaitMs() const {
    return kLockWaitMs;
}

qint64 System::largestFile() const {
    return kLargestFile;
}

qsizetype System::largestText() const {
    return kLargestText;
}

int System::clipboardWaitMs() const {
    return kClipboardWaitMs;
}

bool System::passwordLibraryStarts() const {
    static const bool ready = sodium_init() >= 0;
    return ready;
}

const System& system() {
    return *g_inUse.load();
}

void useSystem(const System* machine) {
    g_inUse.store(machine ? machine : &g_real);
}

int writeAllBytes(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return errno;
        }
        p += n;
        left -= n;
    }
    return 0;
}

} // namespace kv::platform
