#include "toolkit/Prompts.h"

#include "toolkit/Form.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QTimer>

namespace kv::ui {

namespace {

bool g_scripted = false;
QVector<ShownBox> g_shown;

QString caption() {
    return QGuiApplication::applicationDisplayName();
}

// The box belongs to the window it speaks for: the window manager keeps it
// above that window, also one that stays on top, and the box hands the keys
// back to it when it closes.
void show(BoxKind kind, const QString& text) {
    QPointer<QWidget> owner = speakingWindow();
    if (g_scripted) {
        g_shown.push_back({kind, caption(), text, owner ? owner->objectName() : QString()});
        return;
    }
    const QMessageBox::Icon icon =
        kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption(), text, QMessageBox::Ok, owner);
    box.setWindowModality(Qt::ApplicationModal);
    // Before the window it speaks for is shown (at start-up), the box stands in
    // the middle of the screen.
    if (!owner || !owner->isVisible()) {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            box.adjustSize();
            const QSize size = box.sizeHint().expandedTo(box.size());
            box.move(screen->geometry().center() - QPoint(size.width() / 2, size.height() / 2));
        }
    }
    QTimer::singleShot(0, &box, [&box] { activate(&box); });
    box.exec();
    activate(owner);
}

} // namespace

void errorBox(const QString& text) {
    show(BoxKind::Error, text);
}

void messageBox(const QString& text) {
    show(BoxKind::Message, text);
}

namespace prompts {

void setScripted(bool on) {
    g_scripted = on;
}
bool scripted() {
    return g_scripted;
}
const QVector<ShownBox>& shown() {
    return g_shown;
}
void clearShown() {
    g_shown.clear();
}

} // namespace prompts

} // namespace kv::ui
