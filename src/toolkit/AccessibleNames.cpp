/*
 * Gives widgets the names that assistive tools read out. Event filters copy a tooltip or window
 * title into a widget's accessible name, at once and at every later change. Combo boxes marked by
 * keepOwnName get an accessible interface from a factory here, which takes all but the current
 * value's text from QAccessibleWidget, and so the name set on the box.
 */
#include "toolkit/AccessibleNames.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QEvent>
#include <QLineEdit>
#include <QPointer>
#include <QWidget>

namespace kv::ui {

namespace {

// Watches `source` for one kind of text change and names `target` after it.
class NameFollower : public QObject {
public:
    // The source owns the follower, so callers keep no pointer to it. The text already set sends
    // no event, hence the first apply() here.
    NameFollower(QWidget* source, QWidget* target, QEvent::Type change)
        : QObject(source), target_(target), change_(change) {
        source->installEventFilter(this);
        apply(source);
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == change_)
            apply(static_cast<QWidget*>(obj));
        // The source still has to handle the change itself.
        return false;
    }

private:
    void apply(const QWidget* source) {
        if (target_)
            target_->setAccessibleName(change_ == QEvent::ToolTipChange ? source->toolTip()
                                                                        : source->windowTitle());
    }
    // The target may be destroyed before the source; the pointer is then null and apply() does
    // nothing.
    QPointer<QWidget> target_;
    QEvent::Type change_;
};

const char kOwnName[] = "kvOwnAccessibleName";

class OwnNameComboInterface : public QAccessibleWidget {
public:
    explicit OwnNameComboInterface(QComboBox* box)
        : QAccessibleWidget(box, QAccessible::ComboBox) {}

    QComboBox* box() const { return static_cast<QComboBox*>(widget()); }

    QString text(QAccessible::Text t) const override {
        // The chosen entry is reported as the value, apart from the name.
        if (t == QAccessible::Value)
            return box()->currentText();
        return QAccessibleWidget::text(t);
    }
    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.expandable = true;
        s.expanded = box()->view()->isVisible();
        s.editable = box()->isEditable();
        return s;
    }
    // The list that drops down, and the text box of an editable one.
    int childCount() const override { return box()->lineEdit() ? 2 : 1; }
    QAccessibleInterface* child(int index) const override {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(box()->view());
        if (index == 1 && box()->lineEdit())
            return QAccessible::queryAccessibleInterface(box()->lineEdit());
        return nullptr;
    }
    // Comparing pointers works because Qt caches one interface per object, so child() gives the
    // same one each time.
    int indexOfChild(const QAccessibleInterface* child) const override {
        for (int i = 0; i < childCount(); ++i)
            if (this->child(i) == child)
                return i;
        return -1;
    }
    QStringList actionNames() const override {
        return QStringList{showMenuAction(), pressAction()} + QAccessibleWidget::actionNames();
    }
    void doAction(const QString& action) override {
        if (action == showMenuAction() || action == pressAction())
            box()->showPopup();
        else
            QAccessibleWidget::doAction(action);
    }
};

// Null for an unmarked box or another object lets Qt go on to its other factories.
QAccessibleInterface* ownNameFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    return box && box->property(kOwnName).toBool() ? new OwnNameComboInterface(box) : nullptr;
}

} // namespace

void keepOwnName(QComboBox* box) {
    // The static's initialiser runs once, so further boxes don't install the factory again.
    static const bool installed = (QAccessible::installFactory(ownNameFactory), true);
    (void)installed;
    // The mark must be set before the query below, which may call the factory.
    box->setProperty(kOwnName, true);
    // An interface made before the mark would be kept for the box's life.
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
    // Dropping the cached interface makes the next query build one through ownNameFactory.
    if (iface && !dynamic_cast<OwnNameComboInterface*>(iface))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void nameAfterHint(QWidget* button) {
    // Source and target are the same widget, which also owns the follower.
    new NameFollower(button, button, QEvent::ToolTipChange);
}

void nameAfterCaption(QWidget* box, QWidget* window) {
    new NameFollower(window, box, QEvent::WindowTitleChange);
}

} // namespace kv::ui
