#include "WindowTexts.h"

#include "toolkit/NameValueGrid.h"

#include <QAbstractButton>
#include <QAction>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>

namespace kv {

namespace {

void setCaption(QObject* target, const QString& text) {
    if (auto* menu = qobject_cast<QMenu*>(target))
        menu->setTitle(text);
    else if (auto* action = qobject_cast<QAction*>(target))
        action->setText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(target))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(target)) {
        // Labels size themselves to their text; a right-aligned one keeps its right edge.
        const int right = label->geometry().right();
        label->setText(text);
        label->adjustSize();
        if (label->alignment() & Qt::AlignRight)
            label->move(right - label->width() + 1, label->y());
    } else if (auto* w = qobject_cast<QWidget*>(target))
        w->setWindowTitle(text);
}

// A hint shows its "&" as it stands; read aloud it would be spoken, so the
// description has a blank in its place.
void setHint(QObject* target, const QString& text) {
    if (auto* action = qobject_cast<QAction*>(target)) {
        action->setToolTip(text);
    } else if (auto* w = qobject_cast<QWidget*>(target)) {
        w->setToolTip(text);
        w->setAccessibleDescription(QString(text).replace(QLatin1Char('&'), QLatin1Char(' ')));
    }
}

// A combo box's list and the text box of an editable one are named like the box.
void setAccessibleText(QObject* target, Prop prop, const QString& text) {
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return;
    prop == Prop::Name ? w->setAccessibleName(text) : w->setAccessibleDescription(text);
    if (auto* combo = qobject_cast<QComboBox*>(w)) {
        setAccessibleText(combo->view(), prop, text);
        if (combo->lineEdit())
            setAccessibleText(combo->lineEdit(), prop, text);
    }
}

void applyRow(QWidget* window, const CaptionRow& row, Language lang) {
    QObject* target = window;
    if (row.control) {
        target = window->findChild<QObject*>(QLatin1String(row.control));
        if (!target)
            return;
    }
    const QString text = row.text(lang);
    switch (row.prop) {
    case Prop::Caption:
        setCaption(target, text);
        break;
    case Prop::Hint:
        setHint(target, text);
        break;
    case Prop::Placeholder:
        if (auto* grid = qobject_cast<ui::NameValueGrid*>(target))
            grid->setHintText(text);
        break;
    case Prop::Name:
    case Prop::Description:
        setAccessibleText(target, row.prop, text);
        break;
    case Prop::Filter:
        break; // the window's own step: a file dialog is no control
    case Prop::LockedTitle:
        break; // set at start-up only, by the window
    }
}

template <class Keep> void applyOwnRows(QWidget* window, Language lang, Keep keep) {
    const QByteArray name = window->objectName().toLatin1();
    for (const CaptionRow& row : captionRows())
        if (name == row.window && keep(row.prop))
            applyRow(window, row, lang);
}

} // namespace

void applyOwnTexts(QWidget* window, Language lang) {
    applyOwnRows(window, lang, [](Prop) { return true; });
}

void applyOwnAccessibleNames(QWidget* window, Language lang) {
    applyOwnRows(window, lang, [](Prop p) { return p == Prop::Name || p == Prop::Description; });
}

} // namespace kv
