#include "platform/gui/WindowFrame.h"

#include "platform/gui/Xcb.h"

#include <QGuiApplication>
#include <QWidget>

#if defined(KORVALIND_HAVE_XCB)
#include <QWindow>
#include <array>

#include "platform/gui/AfterShow.h"
#endif

namespace kv::platform {

#if defined(KORVALIND_HAVE_XCB) && QT_CONFIG(xcb)
namespace {

bool onX11() {
    return QGuiApplication::platformName() == QLatin1String("xcb");
}

// The window's own native handle, when it has one.
std::optional<xcb_window_t> nativeWindow(const QWidget* w) {
    const QWindow* handle = w->windowHandle();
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
    const std::array<uint32_t, 5> value{kHintsFunctions | kHintsDecorations, kFunctionMove,
                                        kDecorBorder | kDecorTitle, 0, 0};
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, *win, hints, hints, 32, uint32_t(value.size()),
                        value.data());
    xcb_flush(c);
}

} // namespace

std::optional<QRect> mappedFrame(const QWidget* w) {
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
    const xcb_atom_t extents = xcb::atom(c, "_NET_FRAME_EXTENTS");
    const auto reply = xcb::owned(xcb_get_property_reply(
        c, xcb_get_property(c, 0, *win, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr));
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply.get()) == 16) {
        const auto* e = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
        frame.adjust(-int(e[0]), -int(e[2]), int(e[1]), int(e[3])); // left, right, top, bottom
    }
    return frame;
}

void setTitleAndBorderOnly(QWidget* w) {
    if (!w || !onX11())
        return;
    // Qt writes its own hints as it maps the window: these go on top of them.
    redoAfterEachShow(w, "korvalind-title-and-border", [w] { writeTitleAndBorderHints(w); });
    writeTitleAndBorderHints(w);
}

#else

std::optional<QRect> mappedFrame(const QWidget*) {
    return std::nullopt;
}

void setTitleAndBorderOnly(QWidget*) {}

#endif

} // namespace kv::platform
