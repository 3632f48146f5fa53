#include "platform/gui/WarmUp.h"

#include <QDBusConnection>

#if defined(KORVALIND_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace kv::platform {

WarmUp::WarmUp(void (*job)()) : thread_(job) {}

WarmUp::~WarmUp() {
    wait();
}

void WarmUp::wait() {
    if (thread_.joinable())
        thread_.join();
}

void readFontConfiguration() {
#if defined(KORVALIND_HAVE_FONTCONFIG)
    // Fontconfig's own start; the toolkit's later call finds it done.
    FcInit();
#endif
}

void connectSessionBus() {
    // Qt keeps the connection once made; without a bus this is the failed
    // attempt to start one, which is then not repeated either.
    QDBusConnection::sessionBus();
}

} // namespace kv::platform
