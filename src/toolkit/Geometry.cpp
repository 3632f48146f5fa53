#include "toolkit/Geometry.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QWindow>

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
    if (fixedWidth(w))
        w->setFixedWidth(width);
    else
        w->resize(width, w->height());
}

void setWidgetHeight(QWidget* w, int height) {
    if (fixedHeight(w))
        w->setFixedHeight(height);
    else
        w->resize(w->width(), height);
}

const char* const kShownOnce = "kvShownOnce";

// Watches a window's first show and sets its intended frame position again
// while the frame appears.
class FrameWatcher : public QObject {
public:
    static FrameWatcher* of(QWidget* w) {
        auto* found = w->findChild<QObject*>(QLatin1String(kName), Qt::FindDirectChildrenOnly);
        return found ? static_cast<FrameWatcher*>(found) : new FrameWatcher(w);
    }
    void setTarget(std::function<QPoint()> target) { target_ = std::move(target); }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() != QEvent::Show || obj != parent())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        if (w->property(kShownOnce).toBool())
            return false;
        w->setProperty(kShownOnce, true);
        QPointer<FrameWatcher> self(this);
        for (int delay : {0, 50, 150, 400}) {
            QTimer::singleShot(delay, this, [self] {
                if (self)
                    self->apply();
            });
        }
        return false;
    }

private:
    static constexpr const char* kName = "kvFrameWatcher";
    explicit FrameWatcher(QWidget* w) : QObject(w) {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
    }
    void apply() {
        auto* w = static_cast<QWidget*>(parent());
        if (!target_ || !w->isVisible())
            return;
        const QPoint want = target_();
        if (w->pos() != want)
            w->move(want);
    }
    std::function<QPoint()> target_;
};

} // namespace

int primaryScreenWidth() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->geometry().width() : 0;
}

QSize outerSize(const QWidget* w) {
    return w->frameGeometry().size();
}

QSize clientSize(const QWidget* w) {
    return w->size() - QSize(0, menuBarHeight(w));
}

// pos() of a window is its frame's corner, also between the creation of its
// native window and its first show, when frameGeometry() is not yet settled.
int outerLeft(const QWidget* w) {
    return w->pos().x();
}

int outerTop(const QWidget* w) {
    return w->pos().y();
}

// For a window, move() places the frame's top left corner. Until the window
// manager has told the frame's size (shortly after the first map), X11 may take
// a position, or a resize, as the client's corner; so a window placed before
// it was first shown is put where it was meant to be once its frame is known.
void moveOuter(QWidget* w, int left, int top) {
    w->move(left, top);
    if (!w->isWindow())
        return;
    if (w->windowHandle() && !w->isVisible())
        w->windowHandle()->setFramePosition(QPoint(left, top));
    if (!w->property(kShownOnce).toBool())
        keepPlacementUntilFramed(w, [left, top] { return QPoint(left, top); });
}

void keepPlacementUntilFramed(QWidget* w, std::function<QPoint()> target) {
    FrameWatcher::of(w)->setTarget(std::move(target));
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
    setWidgetWidth(w, width - frameExtra(w).width());
}

void setOuterHeight(QWidget* w, int height) {
    setWidgetHeight(w, height - frameExtra(w).height());
}

} // namespace kv::ui
