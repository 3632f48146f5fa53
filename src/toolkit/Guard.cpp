/*
 * Calls a handler and turns its kv::Error or std::exception into an error box.
 */
#include "toolkit/Guard.h"

#include "base/Error.h"
#include "toolkit/Prompts.h"

#include <exception>

namespace kv::ui {

namespace {
ErrorWording g_wording = nullptr;
}

void setErrorWording(ErrorWording wording) {
    g_wording = wording;
}

void guarded(const std::function<void()>& handler) {
    try {
        // An empty handler throws std::bad_function_call, which ends in the box too.
        handler();
    } catch (const kv::Error& e) {
        errorBox(g_wording ? g_wording(e) : e.text());
    } catch (const std::exception& e) {
        errorBox(QString::fromUtf8(e.what()));
    }
}

} // namespace kv::ui
