#include "toolkit/SecretAccessibility.h"

#include "toolkit/AccessibleReach.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QChildEvent>
#include <QDialog>
#include <QLineEdit>
#include <QStyle>
#include <QVariant>

namespace kv::ui {

namespace {

const char kSecretBox[] = "kvSecretBox";
const char kShownChildrenOnly[] = "kvShownChildrenOnly";

bool masks(const QLineEdit* box) {
    return box->echoMode() != QLineEdit::Normal;
}

QString maskOf(const QLineEdit* box, qsizetype length) {
    const QChar mask(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box));
    return QString(length, mask);
}

// The box as an assistive tool reads it: Qt's own interface for a line edit
// reads no text while masked, but the changes it announces carry the typed
// characters; this one reads the mask, as the box shows it.
class SecretBoxInterface : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit SecretBoxInterface(QLineEdit* box)
        : QAccessibleWidget(box, QAccessible::EditableText) {}

    QLineEdit* box() const { return static_cast<QLineEdit*>(widget()); }

    QString shownText() const {
        return masks(box()) ? maskOf(box(), box()->text().size()) : box()->text();
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        s.passwordEdit = masks(box());
        s.readOnly = box()->isReadOnly();
        s.editable = !box()->isReadOnly();
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return shownText();
        return QAccessibleWidget::text(t);
    }

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    void selection(int index, int* start, int* end) const override {
        *start = *end = 0;
        if (index == 0 && box()->hasSelectedText()) {
            *start = box()->selectionStart();
            *end = box()->selectionEnd();
        }
    }
    int selectionCount() const override { return box()->hasSelectedText() ? 1 : 0; }
    void addSelection(int start, int end) override { setSelection(0, start, end); }
    void removeSelection(int index) override {
        if (index == 0)
            box()->deselect();
    }
    void setSelection(int index, int start, int end) override {
        if (index == 0)
            box()->setSelection(start, end - start);
    }
    int cursorPosition() const override { return box()->cursorPosition(); }
    void setCursorPosition(int position) override { box()->setCursorPosition(position); }
    QString text(int start, int end) const override {
        return start > end ? QString() : shownText().mid(start, end - start);
    }
    int characterCount() const override { return int(box()->text().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        *start = *end = offset;
        return {};
    }
};

// A container whose explicitly hidden children are not among its children,
// and that has none while its window is not shown.
class ShownChildrenInterface : public QAccessibleWidget {
public:
    explicit ShownChildrenInterface(QWidget* w) : QAccessibleWidget(w, roleOf(w)) {}

    int childCount() const override { return int(shown().size()); }
    QAccessibleInterface* child(int index) const override {
        const QList<QAccessibleInterface*> list = shown();
        return index >= 0 && index < list.size() ? list.at(index) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface* child) const override {
        return int(shown().indexOf(const_cast<QAccessibleInterface*>(child)));
    }

private:
    static QAccessible::Role roleOf(const QWidget* w) {
        if (qobject_cast<const QDialog*>(w))
            return QAccessible::Dialog;
        return w->isWindow() ? QAccessible::Window : QAccessible::Client;
    }

    QList<QAccessibleInterface*> shown() const {
        QList<QAccessibleInterface*> list;
        if (!widget()->window()->isVisible())
            return list; // not yet shown, or hidden behind the tray icon
        for (int i = 0; i < QAccessibleWidget::childCount(); ++i) {
            QAccessibleInterface* c = QAccessibleWidget::child(i);
            const auto* w = c ? qobject_cast<const QWidget*>(c->object()) : nullptr;
            if (c && !(w && w->isHidden()))
                list.append(c);
        }
        return list;
    }
};

// Tells assistive tools that the container's children changed whenever one of
// them is shown or hidden, so that a client that read them before reads again.
class ChildVisibilityWatcher : public QObject {
public:
    explicit ChildVisibilityWatcher(QWidget* container) : QObject(container) {
        container->installEventFilter(this);
        for (QObject* child : container->children())
            watch(child);
    }
    bool eventFilter(QObject* obj, QEvent* e) override {
        if (obj == parent()) {
            if (e->type() == QEvent::ChildAdded)
                watch(static_cast<QChildEvent*>(e)->child());
        } else if (e->type() == QEvent::ShowToParent || e->type() == QEvent::HideToParent) {
            QAccessibleEvent reorder(parent(), QAccessible::ObjectReorder);
            QAccessible::updateAccessibility(&reorder);
        }
        return false;
    }

private:
    void watch(QObject* child) {
        if (child->isWidgetType())
            child->installEventFilter(this);
    }
};

QAccessibleInterface* secretFactory(const QString&, QObject* object) {
    if (!ownInterfaceAllowed(object))
        return nullptr; // out of reach a stand-in answers
    if (auto* box = qobject_cast<QLineEdit*>(object); box && box->property(kSecretBox).toBool())
        return new SecretBoxInterface(box);
    if (auto* w = qobject_cast<QWidget*>(object); w && w->property(kShownChildrenOnly).toBool())
        return new ShownChildrenInterface(w);
    return nullptr;
}

QAccessible::UpdateHandler g_earlierHandler = nullptr;

// With no handler of its own, Qt hands the event to the platform's bridge.
void deliver(QAccessibleEvent* e) {
    if (g_earlierHandler) {
        g_earlierHandler(e);
        return;
    }
    if (e->type() == QAccessible::TableModelChanged)
        return; // already applied to the table; the bridges take no notice of it
    const QAccessible::UpdateHandler current = QAccessible::installUpdateHandler(nullptr);
    QAccessible::updateAccessibility(e);
    QAccessible::installUpdateHandler(current);
}

QLineEdit* maskingSecretBox(QObject* object) {
    auto* box = qobject_cast<QLineEdit*>(object);
    return box && box->property(kSecretBox).toBool() && masks(box) ? box : nullptr;
}

// A text change of a masking box goes on with mask characters in place of
// the typed ones, at the same place and of the same length.
void onUpdate(QAccessibleEvent* e) {
    QLineEdit* box = maskingSecretBox(e->object());
    if (!box) {
        deliver(e);
        return;
    }
    switch (e->type()) {
    case QAccessible::TextInserted: {
        const auto* t = static_cast<QAccessibleTextInsertEvent*>(e);
        QAccessibleTextInsertEvent masked(box, t->changePosition(),
                                          maskOf(box, t->textInserted().size()));
        deliver(&masked);
        break;
    }
    case QAccessible::TextRemoved: {
        const auto* t = static_cast<QAccessibleTextRemoveEvent*>(e);
        QAccessibleTextRemoveEvent masked(box, t->changePosition(),
                                          maskOf(box, t->textRemoved().size()));
        deliver(&masked);
        break;
    }
    case QAccessible::TextUpdated: {
        const auto* t = static_cast<QAccessibleTextUpdateEvent*>(e);
        QAccessibleTextUpdateEvent masked(box, t->changePosition(),
                                          maskOf(box, t->textRemoved().size()),
                                          maskOf(box, t->textInserted().size()));
        deliver(&masked);
        break;
    }
    default:
        deliver(e);
        break;
    }
}

void installOnce() {
    static const bool installed = [] {
        QAccessible::installFactory(secretFactory);
        g_earlierHandler = QAccessible::installUpdateHandler(onUpdate);
        return true;
    }();
    (void)installed;
}

// An interface made before the mark would be kept for the object's life.
void markAndRenew(QWidget* w, const char* mark) {
    installOnce();
    w->setProperty(mark, true);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
    const bool ours =
        dynamic_cast<SecretBoxInterface*>(iface) || dynamic_cast<ShownChildrenInterface*>(iface);
    if (iface && !ours)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(iface));
}

} // namespace

void keepTypedTextSecret(QLineEdit* box) {
    markAndRenew(box, kSecretBox);
}

void reachShownChildrenOnly(QWidget* container) {
    markAndRenew(container, kShownChildrenOnly);
    new ChildVisibilityWatcher(container);
}

} // namespace kv::ui
