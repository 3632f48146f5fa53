#include "platform/gui/Clipboard.h"

#include "platform/Countdown.h"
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

ClipboardWipe::ClipboardWipe(QObject* parent) : QObject(parent), countdown_(system().countdown()) {}

ClipboardWipe::~ClipboardWipe() = default;

void ClipboardWipe::arm(const QString& text) {
    text_ = text;
    countdown_->start(system().clipboardWaitMs(), [this] { wipeNow(); });
}

void ClipboardWipe::disarm() {
    countdown_->stop();
    text_.clear();
}

void ClipboardWipe::wipeNow() {
    countdown_->stop();
    if (!text_.isEmpty() && clipboardText() == text_)
        QGuiApplication::clipboard()->clear(QClipboard::Clipboard);
    text_.clear();
}

} // namespace kv::platform
