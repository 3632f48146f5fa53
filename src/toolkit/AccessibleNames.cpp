#include "toolkit/AccessibleNames.h"

#include <QEvent>
#include <QPointer>
#include <QWidget>

namespace kv::ui {

namespace {

// Watches `source` for one kind of text change and names `target` after it.
class NameFollower : public QObject {
public:
    NameFollower(QWidget* source, QWidget* target, QEvent::Type change)
        : QObject(source), target_(target), change_(change) {
        source->installEventFilter(this);
        apply(source);
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == change_)
            apply(static_cast<QWidget*>(obj));
        return false;
    }

private:
    void apply(const QWidget* source) {
        if (target_)
            target_->setAccessibleName(change_ == QEvent::ToolTipChange ? source->toolTip()
                                                                        : source->windowTitle());
    }
    QPointer<QWidget> target_;
    QEvent::Type change_;
};

} // namespace

void nameAfterHint(QWidget* button) {
    new NameFollower(button, button, QEvent::ToolTipChange);
}

void nameAfterCaption(QWidget* box, QWidget* window) {
    new NameFollower(window, box, QEvent::WindowTitleChange);
}

} // namespace kv::ui
