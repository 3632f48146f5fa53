#pragma once
// What the window manager did with a window, asked of the window system itself:
// the toolkit remembers the place it last asked for, which a window manager
// may have refused (a panel's strut, its own placement).
#include <QMargins>
#include <QRect>
#include <optional>

class QWidget;

namespace kv::platform {

// The window's frame on the screen as the X server and the window manager have
// it now (the client area grown by _NET_FRAME_EXTENTS, none before the window
// manager names them); empty while the window is not mapped, and outside X11.
std::optional<QRect> mappedFrame(const QWidget* w);

// The frame the window manager will give a window that it has not framed yet
// (_NET_FRAME_EXTENTS, asked for with _NET_REQUEST_FRAME_EXTENTS when the
// window has none, and waited for a moment): a window placed by its frame's
// corner can then be mapped at its place. Empty where the window manager does
// not say, and outside X11.
std::optional<QMargins> frameBeforeMap(const QWidget* w);

// A title bar and a border only: no window menu, no close, minimise or maximise
// button, no resizing (_MOTIF_WM_HINTS on X11). Written again whenever the
// window is shown, since the toolkit writes its own hints then.
void setTitleAndBorderOnly(QWidget* w);

} // namespace kv::platform
