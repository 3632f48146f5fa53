#include "platform/gui/WindowFrame.h"

#include "platform/gui/Xcb.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(KORVALIND_HAVE_XCB)
#include <QAbstractNativeEventFilter>
#include <QWindow>
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <thread>
#include <unordered_set>

#include "platform/gui/AfterShow.h"
#endif

namespace kv::platform {

#if defined(KORVALIND_HAVE_XCB) && QT_CONFIG(xcb)
namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// How many of the X server's pixels make one of the toolkit's.
qreal scaleOf(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    return handle ? handle->devicePixelRatio() : 1.0;
}

// The window's own native handle, when it has one.
std::optional<xcb_window_t> nativeWindow(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
    // The platform handle is tested before winId() is called, because winId() would create a
    // native window where none exists yet.
    if (!onX11() || !handle || !handle->handle())
        return std::nullopt;
    return xcb_window_t(handle->winId());
}

// The Motif hints as window managers read them: flags, functions, decorations,
// input mode, status.
constexpr uint32_t kHintsFunctions = 1U << 0;
constexpr uint32_t kHintsDecorations = 1U << 1;
constexpr uint32_t kFunctionMove = 1U << 2;
constexpr uint32_t kDecorBorder = 1U << 1;
constexpr uint32_t kDecorTitle = 1U << 3;

void writeTitleAndBorderHints(const QWidget* w) {
    xcb_connection_t* c = xcb::connection();
    const auto win = nativeWindow(w);
    if (!c || !win)
        return;
    const xcb_atom_t hints = xcb::atom(c, "_MOTIF_WM_HINTS");
    // The five values are 3, 4, 10, 0, 0: the first says that the functions and decorations fields
    // count, the second allows moving alone, the third asks for border and title.
    const std::array<uint32_t, 5> value{kHintsFunctions | kHintsDecorations, kFunctionMove,
                                        kDecorBorder | kDecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, *win, hints, hints, 32, uint32_t(value.size()),
                        value.data());
    xcb_flush(c);
}

// _NET_FRAME_EXTENTS as left, right, top, bottom; empty when not set.
std::optional<std::array<uint32_t, 4>> frameExtents(xcb_connection_t* c, xcb_window_t win) {
    const xcb_atom_t extents = xcb::atom(c, "_NET_FRAME_EXTENTS");
    const auto reply = xcb::owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, win, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    // A property that is not set comes back with format 0; four 32-bit values make the 16 bytes,
    // so a shorter list is refused before e[3] is read.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    return std::array<uint32_t, 4>{e[0], e[1], e[2], e[3]};
}

bool windowManagerSupports(xcb_connection_t* c, xcb_window_t root, const char* name) {
    const xcb_atom_t supported = xcb::atom(c, "_NET_SUPPORTED");
    const xcb_atom_t wanted = xcb::atom(c, name);
    const auto reply = xcb::owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr));
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes, so 240 bytes are 60 atoms; the request's limit of 4096 counts 32-bit
    // units.
    const int n = xcb_get_property_value_length(reply.get()) / 4;
    return std::find(atoms, atoms + n, wanted) != atoms + n;
}

// The window manager answers the request by setting the property, as a rule
// within a millisecond: the window's thread waits one frame at most. Some list
// the request and never answer it (fluxbox). What the window manager did is
// marked on its own check window, which lives as long as it runs: one that has
// never answered and left the request unanswered once is not asked again by
// this or a later start of the program, and one started anew is asked anew.
// One that has answered before and is late once (a busy machine) is still
// asked: it is slow, not silent.
constexpr auto kFrameAnswerWait = std::chrono::milliseconds(16);
constexpr const char* kFrameRequestMark = "_KORVALIND_FRAME_REQUEST";
enum class FrameRequest : uint32_t { Unanswered = 0, Answered = 1 };

std::optional<FrameRequest> frameRequestMark(xcb_connection_t* c, xcb_window_t wm) {
    const auto reply = xcb::owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, wm, xcb::atom(c, kFrameRequestMark), XCB_ATOM_CARDINAL, 0, 1),
        nullptr));
    if (!reply || reply->type != XCB_ATOM_CARDINAL || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != 4)
        return std::nullopt;
    return *static_cast<const uint32_t*>(xcb_get_property_value(reply.get())) ==
                   uint32_t(FrameRequest::Answered)
               ? FrameRequest::Answered
               : FrameRequest::Unanswered;
}

void markFrameRequest(xcb_connection_t* c, xcb_window_t wm, FrameRequest what) {
    const auto value = uint32_t(what);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, wm, xcb::atom(c, kFrameRequestMark),
                        XCB_ATOM_CARDINAL, 32, 1, &value);
    xcb_flush(c);
}

std::optional<std::array<uint32_t, 4>> askFrameExtents(xcb_connection_t* c, xcb_window_t win) {
    // The window managers (by their check windows) that did not answer this
    // program, should the mark on theirs be lost.
    static std::unordered_set<xcb_window_t> unanswering;
    const xcb_window_t root = xcb::rootOf(c, win);
    if (root == XCB_WINDOW_NONE)
        return std::nullopt;
    // Without a running window manager nobody answers (_NET_SUPPORTED may be
    // left from one that has ended).
    const xcb_window_t wm = xcb::windowManagerCheck(c, root);
    if (wm == XCB_WINDOW_NONE || unanswering.contains(wm))
        return std::nullopt;
    const auto mark = frameRequestMark(c, wm);
    if (mark == FrameRequest::Unanswered ||
        !windowManagerSupports(c, root, "_NET_REQUEST_FRAME_EXTENTS"))
        return std::nullopt;
    xcb::sendToRoot(c, root, win, xcb::atom(c, "_NET_REQUEST_FRAME_EXTENTS"));
    xcb_flush(c);
    // Qt reads the connection's events on a thread of its own: the answer is
    // looked for rather than waited for.
    const auto until = std::chrono::steady_clock::now() + kFrameAnswerWait;
    for (;;) {
        if (auto e = frameExtents(c, win)) {
            if (mark != FrameRequest::Answered)
                markFrameRequest(c, wm, FrameRequest::Answered);
            return e;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= until) {
            if (mark != FrameRequest::Answered) {
                unanswering.insert(wm);
                markFrameRequest(c, wm, FrameRequest::Unanswered);
            }
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::min<std::chrono::steady_clock::duration>(
            std::chrono::microseconds(250), until - now));
    }
}

} // namespace

std::optional<QMarginsF> frameBeforeMap(const QWidget* w) {
    xcb_connection_t* c = xcb::connection();
    const auto win = w ? nativeWindow(w) : std::nullopt;
    if (!c || !win)
        return std::nullopt;
    auto e = frameExtents(c, *win);
    if (!e)
        e = askFrameExtents(c, *win);
    if (!e)
        return std::nullopt;
    return QMarginsF(qreal((*e)[0]), qreal((*e)[2]), qreal((*e)[1]), qreal((*e)[3])) / scaleOf(w);
}

std::optional<QRectF> mappedFrame(const QWidget* w) {
    xcb_connection_t* c = xcb::connection();
    const auto win = w ? nativeWindow(w) : std::nullopt;
    if (!c || !win || !xcb::isMapped(c, *win))
        return std::nullopt;
    const auto geometry = xcb::owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, *win), nullptr));
    if (!geometry)
        return std::nullopt;
    const auto corner = xcb::owned(xcb_translate_coordinates_reply(
        c, xcb_translate_coordinates(c, *win, geometry->root, 0, 0), nullptr));
    if (!corner)
        return std::nullopt;
    QRect frame(corner->dst_x, corner->dst_y, geometry->width, geometry->height);
    if (const auto e = frameExtents(c, *win))
        frame.adjust(-int((*e)[0]), -int((*e)[2]), int((*e)[1]), int((*e)[3]));
    const qreal scale = scaleOf(w);
    return QRectF(QPointF(frame.topLeft()) / scale, QSizeF(frame.size()) / scale);
}

namespace {

std::optional<QRectF> rootArea(qreal scale, bool workOnly) {
    xcb_connection_t* c = onX11() ? xcb::connection() : nullptr;
    if (!c)
        return std::nullopt;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    QRect area(0, 0, screen->width_in_pixels, screen->height_in_pixels);
    if (workOnly) {
        const xcb_atom_t workarea = xcb::atom(c, "_NET_WORKAREA");
        const auto reply = xcb::owned(xcb_get_property_reply(
            c, xcb_get_property(c, 0, screen->root, workarea, XCB_ATOM_CARDINAL, 0, 4), nullptr));
        if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
            const auto* a = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
            area &= QRect(int(a[0]), int(a[1]), int(a[2]), int(a[3]));
        }
    }
    return QRectF(QPointF(area.topLeft()) / scale, QSizeF(area.size()) / scale);
}

} // namespace

std::optional<QRectF> displayArea(qreal scale) {
    return rootArea(scale, false);
}

std::optional<QRectF> workArea(qreal scale) {
    return rootArea(scale, true);
}

namespace {

// WM_SIZE_HINTS as ICCCM lays it out: flags first, the resize increment's
// flag and fields, the window gravity last.
constexpr uint32_t kSizeHintsIncrement = 1U << 6;
constexpr int kSizeHintsWords = 18;
constexpr uint32_t kSizeHintsMinMax = (1U << 4) | (1U << 5);
constexpr int kSizeHintsMinWidth = 5;
constexpr int kSizeHintsMinHeight = 6;
constexpr int kSizeHintsMaxWidth = 7;
constexpr int kSizeHintsMaxHeight = 8;
constexpr uint32_t kSizeHintsGravityGiven = 1U << 9;
constexpr int kSizeHintsGravity = 17;
constexpr uint32_t kGravityStatic = 10;

std::optional<std::array<uint32_t, kSizeHintsWords>> sizeHints(xcb_connection_t* c,
                                                               xcb_window_t win) {
    const auto reply = xcb::owned(
        xcb_get_property_reply(c,
                               xcb_get_property(c, 0, win, XCB_ATOM_WM_NORMAL_HINTS,
                                                XCB_ATOM_WM_SIZE_HINTS, 0, kSizeHintsWords),
                               nullptr));
    if (!reply || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) != kSizeHintsWords * 4)
        return std::nullopt;
    std::array<uint32_t, kSizeHintsWords> hints{};
    std::memcpy(hints.data(), xcb_get_property_value(reply.get()), sizeof(hints));
    return hints;
}

bool ownWindow(xcb_window_t win) {
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle() && xcb_window_t(w->winId()) == win)
            return true;
    return false;
}

// Whenever the toolkit writes a window's size hints with an increment, they
// are written again without it.
class ToThePixel : public QAbstractNativeEventFilter {
public:
    bool nativeEventFilter(const QByteArray& type, void* message, qintptr*) override {
        if (type != "xcb_generic_event_t")
            return false;
        const auto* ev = static_cast<const xcb_generic_event_t*>(message);
        if ((ev->response_type & 0x7f) != XCB_PROPERTY_NOTIFY)
            return false;
        const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(ev);
        if (notify->atom == XCB_ATOM_WM_NORMAL_HINTS && notify->state == XCB_PROPERTY_NEW_VALUE &&
            ownWindow(notify->window))
            dropIncrement(notify->window);
        return false;
    }

    static void dropIncrement(xcb_window_t win) {
        xcb_connection_t* c = xcb::connection();
        auto hints = c ? sizeHints(c, win) : std::nullopt;
        if (!hints || !((*hints)[0] & kSizeHintsIncrement))
            return;
        (*hints)[0] &= ~kSizeHintsIncrement;
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, win, XCB_ATOM_WM_NORMAL_HINTS,
                            XCB_ATOM_WM_SIZE_HINTS, 32, kSizeHintsWords, hints->data());
        xcb_flush(c);
    }
};

} // namespace

void sizeWindowsToThePixel() {
    static ToThePixel* filter = nullptr;
    if (filter || !onX11() || !qApp)
        return;
    filter = new ToThePixel;
    qApp->installNativeEventFilter(filter);
    for (const QWindow* w : QGuiApplication::topLevelWindows())
        if (w->handle())
            ToThePixel::dropIncrement(xcb_window_t(w->winId()));
}

namespace {

// The frame's corner asked for as the window manager reads a place: the
// client's corner under the static gravity the toolkit asks for with a size,
// the frame's under the north-west one.
// With `fixedSize`, the fixed size of the hints is asked for along with it: a
// window manager that sized the window by the toolkit's steps before they were
// dropped sizes it again to the pixel.
void askFramePosition(xcb_connection_t* c, xcb_window_t win, QPoint frame, bool fixedSize = false) {
    const auto hints = sizeHints(c, win);
    if (hints && ((*hints)[0] & kSizeHintsGravityGiven) &&
        (*hints)[kSizeHintsGravity] == kGravityStatic) {
        if (const auto e = frameExtents(c, win))
            frame += QPoint(int((*e)[0]), int((*e)[2]));
    }
    std::array<uint32_t, 4> values{uint32_t(frame.x()), uint32_t(frame.y()), 0, 0};
    uint16_t mask = XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y;
    const auto& h = hints ? *hints : std::array<uint32_t, kSizeHintsWords>{};
    if (fixedSize && hints && (h[0] & kSizeHintsMinMax) == kSizeHintsMinMax &&
        h[kSizeHintsMinWidth] == h[kSizeHintsMaxWidth] &&
        h[kSizeHintsMinHeight] == h[kSizeHintsMaxHeight] && h[kSizeHintsMinWidth] > 0) {
        values[2] = h[kSizeHintsMinWidth];
        values[3] = h[kSizeHintsMinHeight];
        mask |= XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT;
    }
    xcb_configure_window(c, win, mask, values.data());
    xcb_flush(c);
}

} // namespace

void resizeInPlace(QWidget* w, const std::function<void()>& resize) {
    xcb_connection_t* c = xcb::connection();
    const auto win = w ? nativeWindow(w) : std::nullopt;
    if (!c || !win || !xcb::isMapped(c, *win))
        return resize();
    const auto geometry = xcb::owned(xcb_get_geometry_reply(c, xcb_get_geometry(c, *win), nullptr));
    const auto corner =
        geometry ? xcb::owned(xcb_translate_coordinates_reply(
                       c, xcb_translate_coordinates(c, *win, geometry->root, 0, 0), nullptr))
                 : nullptr;
    resize();
    if (!corner)
        return;
    QPoint frame(corner->dst_x, corner->dst_y);
    if (const auto e = frameExtents(c, *win))
        frame -= QPoint(int((*e)[0]), int((*e)[2]));
    ToThePixel::dropIncrement(*win);
    askFramePosition(c, *win, frame, true);
}

bool moveMappedFrame(const QWidget* w, QPointF at) {
    xcb_connection_t* c = xcb::connection();
    const auto win = w ? nativeWindow(w) : std::nullopt;
    if (!c || !win || !xcb::isMapped(c, *win))
        return false;
    const qreal scale = scaleOf(w);
    askFramePosition(c, *win, QPoint(qRound(at.x() * scale), qRound(at.y() * scale)));
    return true;
}

void setTitleAndBorderOnly(QWidget* w) {
    if (!w || !onX11())
        return;
    // Qt writes its own hints as it maps the window: these go on top of them.
    redoAfterEachShow(w, "korvalind-title-and-border", [w] { writeTitleAndBorderHints(w); });
    // Covers a window that already has its native handle; without one this returns early and the
    // hints wait for the show.
    writeTitleAndBorderHints(w);
}

#else

std::optional<QRectF> mappedFrame(const QWidget*) {
    return std::nullopt;
}

std::optional<QMarginsF> frameBeforeMap(const QWidget*) {
    return std::nullopt;
}

std::optional<QRectF> displayArea(qreal) {
    return std::nullopt;
}

std::optional<QRectF> workArea(qreal) {
    return std::nullopt;
}

void sizeWindowsToThePixel() {}

void resizeInPlace(QWidget*, const std::function<void()>& resize) {
    resize();
}

bool moveMappedFrame(const QWidget*, QPointF) {
    return false;
}

void setTitleAndBorderOnly(QWidget*) {}

#endif

} // namespace kv::platform
