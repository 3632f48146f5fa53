#include "toolkit/Guard.h"

#include "base/Error.h"
#include "toolkit/Prompts.h"

#include <exception>

namespace kv::ui {

void guarded(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const kv::Error& e) {
        errorBox(e.text());
    } catch (const std::exception& e) {
        errorBox(QString::fromUtf8(e.what()));
    }
}

} // namespace kv::ui
