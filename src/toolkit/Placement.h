#pragma once
// "Top right corner of the primary screen": left = screen width - outer width,
// top = 0. The frame of a window is known only once it is mapped, so a window
// placed this way before it was shown is placed again when its frame appears.
class QWidget;

namespace kv::ui {

void placeAtTopRight(QWidget* w);

} // namespace kv::ui
