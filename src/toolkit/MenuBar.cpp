/*
 * Ties a menu bar's visibility to that of its actions, checked once at the start and again on
 * action events, and separately gives its window an F10 shortcut.
 */
#include "toolkit/MenuBar.h"

#include <QAction>
#include <QEvent>
#include <QMenuBar>
#include <QShortcut>

namespace kv::ui {

namespace {

bool anyMenuVisible(const QMenuBar* bar) {
    for (const QAction* a : bar->actions())
        if (a->isVisible())
            return true;
    return false;
}

void follow(QMenuBar* bar) {
    // isVisibleTo ignores whether the window itself is shown yet, so a bar in a still hidden
    // window is compared correctly.
    const bool wanted = anyMenuVisible(bar);
    if (bar->isVisibleTo(bar->parentWidget()) != wanted)
        bar->setVisible(wanted);
}

// Every change of a menu's visibility reaches the bar as an action event.
class EmptyBarWatcher : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* obj, QEvent* e) override {
        switch (e->type()) {
        case QEvent::ActionAdded:
        case QEvent::ActionChanged:
        case QEvent::ActionRemoved:
            follow(static_cast<QMenuBar*>(obj));
            break;
        default:
            break;
        }
        // False lets the bar handle the event too.
        return false;
    }
};

} // namespace

void openFirstMenuOnF10(QMenuBar* bar) {
    auto* key = new QShortcut(QKeySequence(Qt::Key_F10), bar->window());
    // With the bar as context, the connection ends when the bar is destroyed, even if the window
    // and its shortcut live on.
    QObject::connect(key, &QShortcut::activated, bar, [bar] {
        if (!bar->isVisible())
            return;
        for (QAction* a : bar->actions())
            if (a->isVisible() && a->isEnabled() && a->menu()) {
                bar->setActiveAction(a);
                return;
            }
    });
}

void hideWhenEmpty(QMenuBar* bar) {
    bar->installEventFilter(new EmptyBarWatcher(bar));
    follow(bar);
}

} // namespace kv::ui
