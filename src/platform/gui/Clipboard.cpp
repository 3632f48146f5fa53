#include "platform/gui/Clipboard.h"

#include "platform/System.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

namespace kv::platform {

void setClipboardText(const QString& text) {
    if (text.isEmpty())
        return; // an empty cell copies nothing: the clipboard keeps what it held
    auto* data = new QMimeData;
    data->setText(text);
    // Clipboard managers (Klipper and those that follow it) keep this out of
    // their history.
    data->setData(QStringLiteral("x-kde-passwordManagerHint"), QByteArrayLiteral("secret"));
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard);
}

QString clipboardText() {
    return QGuiApplication::clipboard()->text(QClipboard::Clipboard);
}

} // namespace kv::platform

namespace kv::platform {

ClipboardWipe::ClipboardWipe(QObject* parent) : QObject(parent) {
    timer_.setSingleShot(true);
    timer_.setTimerType(Qt::PreciseTimer); // a coarse timer may end up to 1.5 s early
    connect(&timer_, &QTimer::timeout, this, &ClipboardWipe::wipeNow);
}

void ClipboardWipe::arm(const QString& text) {
    text_ = text;
    timer_.start(system().clipboardWaitMs());
}

void ClipboardWipe::disarm() {
    timer_.stop();
    text_.clear();
}

void ClipboardWipe::wipeNow() {
    timer_.stop();
    if (!text_.isEmpty() && clipboardText() == text_)
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    text_.clear();
}

} // namespace kv::platform
