#include "toolkit/AccessibleNames.h"

#include "toolkit/AccessibleReach.h"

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

// Watches a window's caption and names `target` after it.
class NameFollower : public QObject {
public:
    NameFollower(QWidget* window, QWidget* target) : QObject(window), target_(target) {
        window->installEventFilter(this);
        apply(window);
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (e->type() == QEvent::WindowTitleChange)
            apply(static_cast<QWidget*>(obj));
        return false;
    }

private:
    void apply(const QWidget* window) {
        if (target_)
            target_->setAccessibleName(window->windowTitle());
    }
    QPointer<QWidget> target_;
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

QAccessibleInterface* ownNameFactory(const QString&, QObject* object) {
    auto* box = qobject_cast<QComboBox*>(object);
    if (!box || !box->property(kOwnName).toBool() || !ownInterfaceAllowed(box))
        return nullptr; // out of reach a stand-in answers
    return new OwnNameComboInterface(box);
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

void nameAfterCaption(QWidget* box, QWidget* window) {
    new NameFollower(window, box);
}

} // namespace kv::ui
