#include "platform/gui/Clipboard.h"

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
