#include "platform/gui/FontWarmUp.h"

#if defined(KORVALIND_HAVE_FONTCONFIG)
#include <fontconfig/fontconfig.h>
#endif

namespace kv::platform {

FontWarmUp::FontWarmUp() {
#if defined(KORVALIND_HAVE_FONTCONFIG)
    // Loading the configuration files and the font caches is fontconfig's
    // own start; it may run on any thread, and the toolkit's later call
    // finds it done.
    reader_ = std::thread([] { FcInit(); });
#endif
}

FontWarmUp::~FontWarmUp() {
    wait();
}

void FontWarmUp::wait() {
    if (reader_.joinable())
        reader_.join();
}

} // namespace kv::platform
