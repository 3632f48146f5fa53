#include "toolkit/Form.h"

#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"

#include <QApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kv::ui {

namespace {

const char* const kKeepOnScreen = "kvKeepOnScreen";

QPointer<QWidget>& programWindow() {
    static QPointer<QWidget> w;
    return w;
}

template <class T> T* childNamed(const QWidget* w, const char* name) {
    auto* found = w->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
    return static_cast<T*>(found);
}

// Moves the frame's corner. A native window that is not mapped yet is told
// that the position is its frame's, so that the window manager puts the frame
// there when it maps it (not the client, with the title bar above the screen).
void moveFrame(QWidget* w, QPoint at) {
    if (w->pos() != at)
        w->move(at);
    if (QWindow* handle = w->windowHandle(); handle && !handle->isVisible())
        handle->setFramePosition(at);
}

// The whole frame on the primary screen, as far as it fits.
QPoint onScreen(const QWidget* w, QPoint at) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen || !w->property(kKeepOnScreen).toBool())
        return at;
    const QRect area = screen->geometry();
    const QSize outer = outerSize(w);
    at.setX(qMax(area.left(), qMin(at.x(), area.right() + 1 - outer.width())));
    at.setY(qMax(area.top(), qMin(at.y(), area.bottom() + 1 - outer.height())));
    return at;
}

// Until X11's window manager has framed a window, its frame size is unknown and
// a position may be taken as the client's corner; windows placed against it are
// in the same state. So at the first showing the designed place is set again
// until the window is framed and stands there.
class Placer : public QObject {
public:
    static constexpr const char* kName = "kvPlacer";

    static Placer* of(QWidget* w) {
        auto* p = childNamed<Placer>(w, kName);
        return p ? p : new Placer(w);
    }
    static const Placer* find(const QWidget* w) { return childNamed<Placer>(w, kName); }

    void setTarget(std::function<QPoint()> target) { target_ = std::move(target); }
    QPoint designed() const { return designed_; }

    void apply() {
        if (!target_)
            return;
        auto* w = widget();
        designed_ = onScreen(w, target_());
        moveFrame(w, designed_);
    }

    // At the first showing; a window placed while it first shows (from its
    // opening step) starts at once.
    void settleOnce() {
        if (settledOnce_)
            return;
        settledOnce_ = true;
        apply(); // the frames known by now count already
        ticks_ = steady_ = 0;
        settling_.start();
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == parent() && e->type() == QEvent::Show)
            settleOnce();
        return false;
    }

private:
    explicit Placer(QWidget* w) : QObject(w) {
        setObjectName(QLatin1String(kName));
        designed_ = w->pos();
        settling_.setInterval(20);
        connect(&settling_, &QTimer::timeout, this, [this] { settle(); });
        w->installEventFilter(this);
    }
    QWidget* widget() const { return static_cast<QWidget*>(parent()); }

    void settle() {
        QWidget* w = widget();
        if (!w->isVisible() || ++ticks_ > 100) {
            settling_.stop();
            return;
        }
        apply();
        const bool framed = QGuiApplication::platformName() != QLatin1String("xcb") ||
                            w->frameGeometry().size() != w->size();
        steady_ = framed && w->pos() == designed_ ? steady_ + 1 : 0;
        if (steady_ >= 3)
            settling_.stop();
    }

    std::function<QPoint()> target_;
    QPoint designed_;
    QTimer settling_;
    int ticks_ = 0;
    int steady_ = 0;
    bool settledOnce_ = false;
};

class Form : public QObject {
public:
    static constexpr const char* kName = "kvForm";

    Form(QWidget* w, FormSetup setup) : QObject(w), setup_(std::move(setup)) {
        setObjectName(QLatin1String(kName));
        w->installEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != parent())
            return false;
        auto* w = static_cast<QWidget*>(obj);
        switch (e->type()) {
        case QEvent::Show:
            // A show by the window system (a restore, a new map) is no opening.
            if (!e->spontaneous())
                opened(w);
            return false;
        case QEvent::Hide:
            if (!e->spontaneous())
                closed(w);
            return false;
        case QEvent::KeyPress:
            return setup_.cancel && key(w, static_cast<QKeyEvent*>(e));
        default:
            return false;
        }
    }

private:
    void opened(QWidget* w) {
        owner_ = openedFrom(w);
        if (setup_.onOpen)
            guarded(setup_.onOpen);
        activate(w);
    }

    void closed(QWidget* w) {
        if (setup_.onClose)
            guarded(setup_.onClose);
        // The window it came from takes the keys again, once this one is gone.
        if (QPointer<QWidget> owner = owner_; owner && owner != w)
            QTimer::singleShot(0, owner, [owner] { activate(owner); });
        owner_ = nullptr;
    }

    static QWidget* openedFrom(QWidget* w) {
        if (w == programWindow())
            return nullptr;
        QWidget* active = QApplication::activeWindow();
        if (active && active != w)
            return active;
        if (QWidget* parent = w->parentWidget())
            return parent->window();
        return programWindow();
    }

    bool key(QWidget* w, QKeyEvent* e) {
        auto* focused = qobject_cast<QPushButton*>(w->focusWidget());
        switch (e->key()) {
        case Qt::Key_Escape:
            if ((focused || !setup_.escOnlyOnButtons) && setup_.cancel->isEnabled())
                setup_.cancel->click();
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            if (focused && focused->isEnabled())
                focused->click();
            break;
        default:
            return false;
        }
        e->accept();
        return true;
    }

    FormSetup setup_;
    QPointer<QWidget> owner_;
};

} // namespace

void setUpForm(QWidget* w, FormSetup setup) {
    w->setWindowFlags(setup.flags);
    applyFormLook(w);
    if (!setup.clientSize.isEmpty())
        setClientSize(w, setup.clientSize.width(), setup.clientSize.height());
    w->setFixedSize(w->size());
    w->setProperty(kKeepOnScreen, setup.keepOnScreen);
    new Form(w, std::move(setup));
}

void placeFrame(QWidget* w, std::function<QPoint()> target) {
    Placer* placer = Placer::of(w);
    placer->setTarget(std::move(target));
    placer->apply();
    if (w->isVisible())
        placer->settleOnce();
}

QPoint designedCorner(const QWidget* w) {
    const Placer* placer = Placer::find(w);
    return placer ? placer->designed() : w->pos();
}

void activate(QWidget* w) {
    if (!w || !w->isVisible())
        return;
    w->raise();
    w->activateWindow();
}

QWidget* speakingWindow() {
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget* active = QApplication::activeWindow())
        return active;
    return programWindow();
}

void setProgramWindow(QWidget* w) {
    programWindow() = w;
}

} // namespace kv::ui
