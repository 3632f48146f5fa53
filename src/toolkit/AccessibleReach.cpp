#include "toolkit/AccessibleReach.h"

#include <QAccessible>
#include <QAccessibleObject>
#include <QAction>
#include <QActionEvent>
#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QMenu>
#include <QWidget>

namespace kv::ui {

namespace {

// Marks an object whose interface was asked for: only those can need a change.
const char kAsked[] = "kvAccessibleAsked";
constexpr int kMenuDepth = 16; // menus in menus, far more than any program has

bool itemWithinReach(const QAction* item, int depth) {
    if (!item->isVisible() || depth > kMenuDepth)
        return false;
    bool inMenu = false;
    for (const QObject* holder : item->associatedObjects()) {
        const auto* menu = qobject_cast<const QMenu*>(holder);
        if (!menu)
            continue;
        inMenu = true;
        // A menu of its own (a popup, the tray's) hangs in no other menu.
        const QAction* up = menu->menuAction();
        if (up->associatedObjects().isEmpty() || itemWithinReach(up, depth + 1))
            return true;
    }
    return !inMenu;
}

// What a client reads of an object out of reach: the program's own name for
// it (a window's caption, a name given for assistive tools), never a text it
// holds, shows or was typed into it.
class StandIn : public QAccessibleObject {
public:
    explicit StandIn(QObject* object) : QAccessibleObject(object) {}

    QAccessibleInterface* parent() const override {
        const auto* w = qobject_cast<const QWidget*>(object());
        if (w && !w->isWindow() && w->parentWidget())
            return QAccessible::queryAccessibleInterface(w->parentWidget());
        return w ? QAccessible::queryAccessibleInterface(qApp) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessibleInterface* focusChild() const override { return nullptr; }
    QRect rect() const override { return {}; }

    QString text(QAccessible::Text t) const override {
        const auto* w = qobject_cast<const QWidget*>(object());
        if (t != QAccessible::Name || !w)
            return QString();
        return w->isWindow() ? w->windowTitle() : w->accessibleName();
    }
    void setText(QAccessible::Text, const QString&) override {}

    QAccessible::Role role() const override {
        const auto* w = qobject_cast<const QWidget*>(object());
        if (!w)
            return QAccessible::MenuItem;
        if (!w->isWindow())
            return QAccessible::Client;
        return qobject_cast<const QDialog*>(w) ? QAccessible::Dialog : QAccessible::Window;
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        s.invisible = true;
        s.offscreen = true;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType) override { return nullptr; }
};

// The interface an object has now, of the kind it should have: a stand-in
// while out of reach, its own while within. One of the other kind goes; the
// next question makes the right one.
void renew(QObject* object) {
    if (!object->property(kAsked).toBool())
        return;
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(object);
    if (iface && (dynamic_cast<StandIn*>(iface) != nullptr) == withinReach(object))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

void renewItem(QAction* item, int depth = 0) {
    renew(item);
    if (QMenu* menu = item->menu(); menu && depth <= kMenuDepth)
        for (QAction* inner : menu->actions())
            renewItem(inner, depth + 1);
}

// Follows every widget's showing and hiding and every menu item's change.
class ReachWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* e) override {
        switch (e->type()) {
        case QEvent::Show:
        case QEvent::Hide:
            if (watched->isWidgetType())
                renew(watched);
            break;
        case QEvent::ActionChanged:
        case QEvent::ActionAdded:
            renewItem(static_cast<QActionEvent*>(e)->action());
            break;
        default:
            break;
        }
        return false;
    }
};

QAccessibleInterface* reachFactory(const QString&, QObject* object) {
    return ownInterfaceAllowed(object) ? nullptr : new StandIn(object);
}

} // namespace

void keepHiddenOutOfReach() {
    static const bool installed = [] {
        QAccessible::installFactory(reachFactory);
        qApp->installEventFilter(new ReachWatcher(qApp));
        return true;
    }();
    (void)installed;
}

bool withinReach(const QObject* object) {
    if (const auto* w = qobject_cast<const QWidget*>(object))
        return w->isVisible();
    if (const auto* item = qobject_cast<const QAction*>(object))
        return itemWithinReach(item, 0);
    return true;
}

bool ownInterfaceAllowed(QObject* object) {
    if (!object || !(object->isWidgetType() || qobject_cast<QAction*>(object)))
        return true;
    if (!object->property(kAsked).toBool())
        object->setProperty(kAsked, true);
    return withinReach(object);
}

bool mayRun(const QAction* item) {
    return item->isEnabled() && withinReach(item);
}

} // namespace kv::ui
