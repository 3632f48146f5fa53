/*
 * Turns a path or typed address into a URL and hands it to the desktop.
 */
#include "platform/gui/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv::platform {

void shellOpen(const QString& document) {
    QUrl url = QUrl::fromUserInput(document);
    if (!url.isValid())
        url = QUrl(document);
    QDesktopServices::openUrl(url);
}

} // namespace kv::platform
