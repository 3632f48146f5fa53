#include "toolkit/Form.h"

#include "platform/gui/WindowFrame.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/PasteGuard.h"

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
#include <optional>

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

// Whether two corners, in the toolkit's pixels, are one on the X server's: at a
// scale a frame may stand between the toolkit's pixels.
bool samePlace(const QWidget* w, QPointF a, QPointF b) {
    const QWindow* handle = w->windowHandle();
    const qreal scale = handle ? handle->devicePixelRatio() : 1.0;
    return qRound(a.x() * scale) == qRound(b.x() * scale) &&
           qRound(a.y() * scale) == qRound(b.y() * scale);
}

bool standsAt(const QWidget* w, QPointF at) {
    return samePlace(w, outerRect(w).topLeft(), at);
}

// Moves the frame's corner. A mapped window is asked of the window manager
// directly, to its pixel, where it does not stand there yet. A native window
// that is not mapped yet is told that the position is its frame's, so that
// the window manager puts the frame there when it maps it (not the client,
// with the title bar above the screen).
void moveFrame(QWidget* w, QPointF at) {
    QWindow* handle = w->windowHandle();
    if (handle && handle->isVisible() && standsAt(w, at))
        return;
    if (platform::moveMappedFrame(w, at))
        return;
    const QPoint corner = at.toPoint();
    if (w->pos() != corner)
        w->move(corner);
    if (handle)
        handle->setFramePosition(corner);
}

// The frame in the primary screen's work area, as far as it fits.
QPointF onScreen(const QWidget* w, QPointF at) {
    if (!w->property(kKeepOnScreen).toBool())
        return at;
    return withinWorkArea(at, outerRect(w).size());
}

// Until X11's window manager has framed a window, its frame size is unknown and
// a position may be taken as the client's corner; windows placed against it are
// in the same state. So at the first showing the designed place is set again
// until the window is framed and stands there. A window manager may also place
// a window anew each time it is mapped again (to keep it clear of the focused
// one), so every later showing puts it back where it stood when it was hidden.
class Placer : public QObject {
public:
    static constexpr const char* kName = "kvPlacer";

    static Placer* of(QWidget* w) {
        auto* p = childNamed<Placer>(w, kName);
        return p ? p : new Placer(w);
    }
    static const Placer* find(const QWidget* w) { return childNamed<Placer>(w, kName); }

    void setTarget(std::function<QPointF()> target) { target_ = std::move(target); }
    QPointF designed() const { return designed_; }

    void apply() {
        if (!target_)
            return;
        auto* w = widget();
        designed_ = onScreen(w, target_());
        aim_ = designed_;
        following_ = true;
        moveFrame(w, aim_);
    }

    // At each showing, back where the window stood; ANEW (a window placed while
    // it shows, from its opening step) at its designed place.
    void settle(bool anew) {
        if (!anew && shown_ && stood_) {
            // Moved only once it is mapped and framed, and only where the
            // window manager put it elsewhere: a window shown minimised (from
            // the tray) is left to its restore.
            aim_ = *stood_;
            following_ = false;
        } else {
            apply(); // the frames known by now count already
        }
        shown_ = true;
        ticks_ = steady_ = 0;
        last_.reset();
        settling_.start();
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj != parent())
            return false;
        if (e->type() == QEvent::Show)
            settle(false);
        else if (e->type() == QEvent::Move && !settling_.isActive())
            remember(); // the user or the window manager moved it
        return false;
    }

private:
    explicit Placer(QWidget* w) : QObject(w) {
        setObjectName(QLatin1String(kName));
        designed_ = w->pos();
        shown_ = w->isVisible();
        settling_.setInterval(20);
        connect(&settling_, &QTimer::timeout, this, [this] { step(); });
        w->installEventFilter(this);
    }
    QWidget* widget() const { return static_cast<QWidget*>(parent()); }

    // The toolkit may not learn the frame of a window mapped again (kwin): the
    // window manager's own word counts too.
    static bool framed(const QWidget* w) {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            return true;
        const QWindow* handle = w->windowHandle();
        if (!handle || !handle->isExposed())
            return false;
        if (w->frameGeometry().size() != w->size())
            return true;
        const auto frame = platform::mappedFrame(w);
        return frame && frame->size() != QSizeF(w->size());
    }

    void remember() {
        QWidget* w = widget();
        if (w->isVisible() && framed(w))
            stood_ = outerRect(w).topLeft();
    }

    // Asks for the place until the window manager has framed the window and
    // keeps it there, or keeps it elsewhere (a strut it must stay clear of).
    void step() {
        QWidget* w = widget();
        if (!w->isVisible() || ++ticks_ > 100) {
            settling_.stop();
            return;
        }
        if (following_ && target_)
            apply();
        if (!framed(w)) {
            steady_ = 0;
            return;
        }
        const QPointF now = outerRect(w).topLeft();
        if (!following_ && !samePlace(w, now, aim_))
            moveFrame(w, aim_);
        steady_ = last_ && samePlace(w, *last_, now) ? steady_ + 1 : 0;
        last_ = now;
        stood_ = now;
        if ((samePlace(w, now, aim_) && steady_ >= 3) || steady_ >= 10)
            settling_.stop();
    }

    std::function<QPointF()> target_;
    QPointF designed_;
    QPointF aim_;
    std::optional<QPointF> stood_;
    std::optional<QPointF> last_;
    QTimer settling_;
    int ticks_ = 0;
    int steady_ = 0;
    bool following_ = true;
    bool shown_ = false;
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
        if (setup_.focusAtOpen)
            setup_.focusAtOpen->setFocus();
        if (setup_.onOpen)
            guarded(setup_.onOpen);
        activate(w);
    }

    void closed(QWidget* w) {
        if (setup_.onClose)
            guarded(setup_.onClose);
        // The window it came from takes the keys again, once this one is gone,
        // unless another modal window has opened in front of it meanwhile.
        if (QPointer<QWidget> owner = owner_; owner && owner != w)
            QTimer::singleShot(0, owner, [owner] {
                const QWidget* modal = QApplication::activeModalWidget();
                if (!modal || modal == owner)
                    activate(owner);
            });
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
    pasteNothingFromAnEmptyClipboard(w);
    new Form(w, std::move(setup));
}

void placeFrame(QWidget* w, std::function<QPointF()> target) {
    Placer* placer = Placer::of(w);
    placer->setTarget(std::move(target));
    placer->apply();
    if (w->isVisible())
        placer->settle(true);
}

QPointF designedCorner(const QWidget* w) {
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

void setStaysOnTop(QWidget* w, bool on) {
    const QPoint at = w->pos();
    const bool shown = w->isVisible();
    w->setWindowFlag(Qt::WindowStaysOnTopHint, on);
    w->move(at);
    if (shown) {
        w->show();
        w->activateWindow();
    }
}

FirstActivation::FirstActivation(QWidget* window, std::function<void()> routine)
    : QObject(window), window_(window), routine_(std::move(routine)) {
    window->installEventFilter(this);
}

bool FirstActivation::eventFilter(QObject* watched, QEvent* e) {
    if (watched == window_ && !done_) {
        if (e->type() == QEvent::Show)
            QTimer::singleShot(0, this, [this] { run(); });
        else if (e->type() == QEvent::WindowActivate)
            run();
    }
    return QObject::eventFilter(watched, e);
}

void FirstActivation::run() {
    if (done_ || !window_->isVisible())
        return;
    done_ = true;
    guarded(routine_);
}

} // namespace kv::ui
