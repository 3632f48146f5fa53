#include "toolkit/Placement.h"

#include "toolkit/Geometry.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

namespace kv::ui {

namespace {

const char* const kPending = "kvTopRightPending";
const char* const kFixerName = "kvTopRightFixer";

// Watches the first show; once the window manager has put a frame around the
// window, the outer width is known and the left edge is set again.
class TopRightFixer : public QObject {
public:
    explicit TopRightFixer(QWidget* w) : QObject(w) {
        setObjectName(QLatin1String(kFixerName));
        w->installEventFilter(this);
    }

    bool eventFilter(QObject* obj, QEvent* e) override {
        auto* w = static_cast<QWidget*>(obj);
        if (e->type() == QEvent::Show && w->property(kPending).toBool()) {
            QPointer<QWidget> guard(w);
            // The frame extents arrive shortly after the map.
            for (int delay : {0, 50, 200}) {
                QTimer::singleShot(delay, w, [guard] {
                    if (guard && guard->property(kPending).toBool())
                        correct(guard);
                });
            }
            QTimer::singleShot(250, w, [guard] {
                if (guard)
                    guard->setProperty(kPending, false);
            });
        }
        return false;
    }

    static void correct(QWidget* w) {
        const int left = primaryScreenWidth() - outerSize(w).width();
        if (outerLeft(w) != left)
            setLeft(w, left);
    }
};

} // namespace

void placeAtTopRight(QWidget* w) {
    moveOuter(w, primaryScreenWidth() - outerSize(w).width(), 0);
    if (!w->isVisible()) {
        if (!w->findChild<QObject*>(QLatin1String(kFixerName), Qt::FindDirectChildrenOnly))
            new TopRightFixer(w);
        w->setProperty(kPending, true);
    }
}

void cancelTopRightCorrection(QWidget* w) { w->setProperty(kPending, false); }

} // namespace kv::ui
