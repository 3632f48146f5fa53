#include "toolkit/ModalInSight.h"

#include "platform/gui/NotifyArea.h"
#include "platform/gui/WindowFunctions.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <functional>

namespace kv::ui {

namespace {

// Sees every window of the program open, close and change its state. The steps
// run once the event is through: the window manager may iconify a whole group
// of windows, one after the other, and the toolkit's own handling comes first.
class ModalWatch : public QObject {
public:
    static constexpr const char* kName = "kvModalWatch";

    explicit ModalWatch(QObject* app) : QObject(app) {
        setObjectName(QLatin1String(kName));
        app->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (!obj->isWidgetType())
            return false;
        const auto* w = static_cast<const QWidget*>(obj);
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (w->isWindow())
                later(followIcons_, [] {
                    platform::keepNotifyIconsAnswering(QApplication::activeModalWidget());
                });
            break;
        case QEvent::WindowStateChange:
            if (w->isWindow() && w->isMinimized() && modalWindowOpen())
                later(undoIconify_, [this] { undoIconify(kRetries); });
            break;
        default:
            break;
        }
        return false;
    }

private:
    static constexpr int kRetries = 10;
    static constexpr int kRetryMs = 200;

    // One queued run for however many events asked for it.
    void later(bool& queued, std::function<void()> step) {
        if (queued)
            return;
        queued = true;
        QTimer::singleShot(0, this, [&queued, step = std::move(step)] {
            queued = false;
            step();
        });
    }

    // The request to give a window back may reach the window manager before
    // it has finished iconifying it (it then unmaps a window that was mapped
    // already): asked again until the window manager says it is back.
    void undoIconify(int retries) {
        if (!bringModalWindowForward() || retries == 0)
            return;
        QTimer::singleShot(kRetryMs, this, [this, retries] {
            if (anyIconified())
                undoIconify(retries - 1);
        });
    }

    static bool anyIconified() {
        for (const QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->isMinimized())
                return true;
        return false;
    }

    bool followIcons_ = false;
    bool undoIconify_ = false;
};

} // namespace

void keepModalWindowsInSight() {
    if (!qApp ||
        qApp->findChild<QObject*>(QLatin1String(ModalWatch::kName), Qt::FindDirectChildrenOnly))
        return;
    new ModalWatch(qApp);
}

bool modalWindowOpen() {
    return QApplication::activeModalWidget() != nullptr;
}

// A window that is shown but iconified comes back as it was (its frame, its
// place, its text), the way every window comes back; one the program hid (the
// main window behind the tray icon) stays hidden. The modal window comes last
// and takes the keys.
bool bringModalWindowForward() {
    QPointer<QWidget> modal = QApplication::activeModalWidget();
    if (!modal)
        return false;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w != modal && w->isVisible() && w->isMinimized())
            platform::bringBack(w);
    if (modal)
        platform::bringBack(modal);
    return true;
}

} // namespace kv::ui
