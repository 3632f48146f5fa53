#pragma once
// A step that a window's native state needs after the toolkit has written its
// own, at every showing: at the show, right after it, and once the window is
// exposed (the window manager has taken it over by then).
#include <functional>

class QWidget;

namespace kv::platform {

// The step runs for as long as the window lives; a second call with the same
// name replaces nothing and adds nothing.
void redoAfterEachShow(QWidget* w, const char* name, std::function<void()> step);

} // namespace kv::platform
