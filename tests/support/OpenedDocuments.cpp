/*
 * Registers itself as the desktop's handler for four address schemes while it lives, and passes
 * each caught address to a callback as text.
 */
#include "OpenedDocuments.h"

#include <QDesktopServices>

namespace kvtest {

namespace {
const char* const kSchemes[] = {"http", "https", "mailto", "file"};
}

OpenedDocuments::OpenedDocuments(std::function<void(const QString&)> opened)
    : opened_(std::move(opened)) {
    // Qt finds "open" by name at run time, so it must remain a slot.
    for (const char* scheme : kSchemes)
        QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "open");
}

OpenedDocuments::~OpenedDocuments() {
    for (const char* scheme : kSchemes)
        QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
}

void OpenedDocuments::open(const QUrl& url) {
    opened_(url.toString());
}

} // namespace kvtest
