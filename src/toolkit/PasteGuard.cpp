#include "toolkit/PasteGuard.h"

#include <QClipboard>
#include <QComboBox>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>

namespace kv::ui {

namespace {

bool holdsNothing(QClipboard::Mode mode) {
    const QMimeData* data = QGuiApplication::clipboard()->mimeData(mode);
    return data == nullptr || data->formats().isEmpty();
}

class PasteGuard : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e) == QKeySequence::Paste)
            return holdsNothing(QClipboard::Clipboard) && swallow(e);
        if (e->type() == QEvent::MouseButtonRelease &&
            static_cast<QMouseEvent*>(e)->button() == Qt::MiddleButton &&
            QGuiApplication::clipboard()->supportsSelection())
            return holdsNothing(QClipboard::Selection) && swallow(e);
        return QObject::eventFilter(watched, e);
    }

private:
    static bool swallow(QEvent* e) {
        e->accept();
        return true;
    }
};

} // namespace

void pasteNothingFromAnEmptyClipboard(QWidget* window) {
    auto* guard = new PasteGuard(window);
    for (QLineEdit* box : window->findChildren<QLineEdit*>())
        box->installEventFilter(guard);
    // An editable list box hands its keys to its text box past the filters.
    for (QComboBox* box : window->findChildren<QComboBox*>())
        box->installEventFilter(guard);
    // Its keys come to the box, its clicks to the surface inside it.
    for (QPlainTextEdit* box : window->findChildren<QPlainTextEdit*>()) {
        box->installEventFilter(guard);
        box->viewport()->installEventFilter(guard);
    }
}

} // namespace kv::ui
