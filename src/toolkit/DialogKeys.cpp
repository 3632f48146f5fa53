#include "toolkit/DialogKeys.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QPushButton>
#include <QWidget>

namespace kv::ui {

bool dialogKey(QKeyEvent* e, QPushButton* cancel) {
    switch (e->key()) {
    case Qt::Key_Escape:
        if (cancel->isEnabled())
            cancel->click();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // No button of these windows is the default one: Enter in a box does nothing.
        if (auto* b = qobject_cast<QAbstractButton*>(cancel->window()->focusWidget()))
            b->click();
        return true;
    default:
        return false;
    }
}

} // namespace kv::ui
