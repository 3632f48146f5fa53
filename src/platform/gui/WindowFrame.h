#pragma once
// What the window manager did with a window, asked of the window system itself:
// the toolkit remembers the place it last asked for, which a window manager
// may have refused (a panel's strut, its own placement).
#include <QMarginsF>
#include <QRectF>
#include <functional>
#include <optional>

class QWidget;

namespace kv::platform {

// The window's frame on the screen as the X server and the window manager have
// it now (the client area grown by _NET_FRAME_EXTENTS, none before the window
// manager names them); empty while the window is not mapped, and outside X11.
// In the toolkit's pixels: at a scale above 1 the X server's pixels divided by
// the window's scale, so that a border of one pixel is a fraction of one.
std::optional<QRectF> mappedFrame(const QWidget* w);

// The frame the window manager will give a window that it has not framed yet
// (_NET_FRAME_EXTENTS, asked for with _NET_REQUEST_FRAME_EXTENTS when the
// window has none, and waited for a moment): a window placed by its frame's
// corner can then be mapped at its place. Empty where the window manager does
// not say, and outside X11. In the toolkit's pixels, as above.
std::optional<QMarginsF> frameBeforeMap(const QWidget* w);

// The X screen, and its work area (_NET_WORKAREA: the screen less the panels'
// struts, else the whole screen), in the toolkit's pixels at this scale; empty
// outside X11.
std::optional<QRectF> displayArea(qreal scale);
std::optional<QRectF> workArea(qreal scale);

// At a scale above 1 the toolkit asks the window manager to size its windows
// in steps of its own pixels (a resize increment of 2 X pixels at 1.5 and 2),
// and most window managers then make a fixed window a pixel smaller or larger
// than asked. From the first call on, every window of the program is asked to
// be sized to the pixel. Once, after the application object is made.
void sizeWindowsToThePixel();

// Runs `resize`, a change of the window's size through the toolkit, and keeps
// the shown window's client area where the X server has it: at a scale the
// toolkit sends its rounded idea of the place along with the size, and the
// window would move by a pixel.
void resizeInPlace(QWidget* w, const std::function<void()>& resize);

// Asks the window manager to put the mapped window's frame corner at `at`, in
// the toolkit's pixels, to the X server's pixel: at a scale the toolkit itself
// asks only for whole pixels of its own, and a border of an odd number of X
// pixels then leaves the frame a pixel off. False while the window is not
// mapped, and outside X11.
bool moveMappedFrame(const QWidget* w, QPointF at);

// A title bar and a border only: no window menu, no close, minimise or maximise
// button, no resizing (_MOTIF_WM_HINTS on X11). Written again whenever the
// window is shown, since the toolkit writes its own hints then.
void setTitleAndBorderOnly(QWidget* w);

} // namespace kv::platform
