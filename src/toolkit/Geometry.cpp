#include "toolkit/Geometry.h"

#include "platform/gui/WindowFrame.h"
#include "toolkit/Form.h"

#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>

namespace kv::ui {

namespace {

// The menu bar is not part of the client area, as on Windows. Its height is
// the one the main window's layout gives it, also before the window is shown.
int menuBarHeight(const QWidget* w) {
    const auto* mw = qobject_cast<const QMainWindow*>(w);
    QWidget* bar = mw ? mw->menuWidget() : nullptr;
    if (!bar || !bar->isVisibleTo(mw))
        return 0;
    if (bar->isVisible())
        return bar->height();
    const int h = bar->heightForWidth(mw->width());
    return h >= 0 ? h : bar->sizeHint().height();
}

// Frame margins: zero until the window system has given the window a frame.
QSize frameExtra(const QWidget* w) {
    const QRect frame = w->frameGeometry();
    const QRect inner = w->geometry();
    return frame.size() - inner.size();
}

bool fixedWidth(const QWidget* w) {
    return w->minimumWidth() == w->maximumWidth();
}
bool fixedHeight(const QWidget* w) {
    return w->minimumHeight() == w->maximumHeight();
}

void setWidgetWidth(QWidget* w, int width) {
    platform::resizeInPlace(w, [w, width] {
        if (fixedWidth(w))
            w->setFixedWidth(width);
        else
            w->resize(width, w->height());
    });
}

void setWidgetHeight(QWidget* w, int height) {
    platform::resizeInPlace(w, [w, height] {
        if (fixedHeight(w))
            w->setFixedHeight(height);
        else
            w->resize(w->width(), height);
    });
}

// The X screen is the primary screen when it is the only one; with several,
// the toolkit's own (rounded) rectangles stand in.
QRectF primaryArea(bool workOnly) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen)
        return {};
    if (QGuiApplication::screens().size() == 1) {
        const qreal scale = screen->devicePixelRatio();
        if (const auto area = workOnly ? platform::workArea(scale) : platform::displayArea(scale))
            return *area;
    }
    return QRectF(workOnly ? screen->availableGeometry() : screen->geometry());
}

} // namespace

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

QRectF primaryScreenArea() {
    return primaryArea(false);
}

QRectF primaryWorkArea() {
    return primaryArea(true);
}

qreal leftAgainstRightEdge(qreal outerWidth) {
    const QRectF screen = primaryScreenArea();
    return screen.x() + screen.width() - outerWidth;
}

QPointF withinWorkArea(QPointF corner, QSizeF outer) {
    const QRectF area = primaryWorkArea();
    if (area.isEmpty())
        return corner;
    const qreal right = area.x() + area.width() - outer.width();
    const qreal bottom = area.y() + area.height() - outer.height();
    return {qMax(area.x(), qMin(corner.x(), right)), qMax(area.y(), qMin(corner.y(), bottom))};
}

// A shown window's frame as the window system has it: the toolkit's may lag
// behind a native window made anew. Between its show and its map the frame to
// come is asked of the window manager, so that the window is mapped at its
// place rather than moved there once it is framed. Otherwise pos() is the
// frame's corner, also between the creation of its native window and its
// first show, when frameGeometry() is not yet settled.
QRectF outerRect(const QWidget* w) {
    if (w->isWindow() && w->isVisible()) {
        if (const auto frame = platform::mappedFrame(w))
            return *frame;
        if (frameExtra(w).isNull()) {
            if (const auto margins = platform::frameBeforeMap(w))
                return {QPointF(w->pos()), QSizeF(w->size()).grownBy(*margins)};
        }
    }
    return {QPointF(w->pos()), QSizeF(w->frameGeometry().size())};
}

QSize outerSize(const QWidget* w) {
    return outerRect(w).size().toSize();
}

QSize clientSize(const QWidget* w) {
    return w->size() - QSize(0, menuBarHeight(w));
}

// A shown window's frame stands where the window manager put it, which may not
// be where the program asked (a panel's strut keeps it away).
QPoint outerCorner(const QWidget* w) {
    return outerRect(w).topLeft().toPoint();
}

int outerLeft(const QWidget* w) {
    return outerCorner(w).x();
}

int outerTop(const QWidget* w) {
    return outerCorner(w).y();
}

// For a window, move() places the frame's top left corner. A window that was
// never shown is placed there again once its frame is known.
void moveOuter(QWidget* w, qreal left, qreal top) {
    if (w->isWindow())
        placeFrame(w, [left, top] { return QPointF(left, top); });
    else
        w->move(QPointF(left, top).toPoint());
}

void setLeft(QWidget* w, int left) {
    moveOuter(w, left, outerTop(w));
}

void setTop(QWidget* w, int top) {
    moveOuter(w, outerLeft(w), top);
}

void setClientSize(QWidget* w, int width, int height) {
    setWidgetWidth(w, width);
    setClientHeight(w, height);
}

void setClientHeight(QWidget* w, int height) {
    setWidgetHeight(w, height + menuBarHeight(w));
}

void setOuterWidth(QWidget* w, int width) {
    setWidgetWidth(w, w->width() + width - outerSize(w).width());
}

void setOuterHeight(QWidget* w, int height) {
    growOuterHeight(w, height - outerSize(w).height());
}

void growOuterHeight(QWidget* w, int by) {
    setWidgetHeight(w, w->height() + by);
}

} // namespace kv::ui
