/*
 * Runs a step around each show of a widget: inside the Show event, again from a zero timer once
 * control is back in the event loop, and at the next expose of the native window. The filter
 * object is the widget's child, and its object name is the mark by which a second request is
 * turned away.
 */
#include "platform/gui/AfterShow.h"

#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace kv::platform {

namespace {

class AfterShow : public QObject {
public:
    AfterShow(QWidget* w, const char* name, std::function<void()> step)
        : QObject(w), widget_(w), step_(std::move(step)) {
        setObjectName(QLatin1String(name));
        w->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (watched == widget_ && e->type() == QEvent::Show) {
            // The native window may have been made anew (a change of window flags).
            if (QWindow* handle = widget_->windowHandle())
                handle->installEventFilter(this);
            step_();
            armed_ = true;
            QTimer::singleShot(0, this, [this] {
                if (widget_)
                    step_();
            });
        } else if (watched != widget_ && e->type() == QEvent::Expose && armed_) {
            // Later exposes, as when the window is uncovered, run nothing until another Show arms
            // this again.
            armed_ = false;
            step_();
        }
        return false;
    }

private:
    QPointer<QWidget> widget_;
    std::function<void()> step_;
    bool armed_ = false;
};

} // namespace

void redoAfterEachShow(QWidget* w, const char* name, std::function<void()> step) {
    if (!w || w->findChild<QObject*>(QLatin1String(name), Qt::FindDirectChildrenOnly))
        return;
    new AfterShow(w, name, std::move(step));
}

} // namespace kv::platform
