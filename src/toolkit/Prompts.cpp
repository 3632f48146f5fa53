#include "toolkit/Prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace kv::ui {

namespace {

bool g_scripted = false;
QVector<ShownBox> g_shown;

QString caption() {
    return QGuiApplication::applicationDisplayName();
}

void show(BoxKind kind, const QString& text) {
    if (g_scripted) {
        g_shown.push_back({kind, caption(), text});
        return;
    }
    const QMessageBox::Icon icon =
        kind == BoxKind::Error ? QMessageBox::Critical : QMessageBox::NoIcon;
    QMessageBox box(icon, caption(), text, QMessageBox::Ok, QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.exec();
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
