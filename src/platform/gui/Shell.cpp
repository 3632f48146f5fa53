#include "platform/gui/Shell.h"

#include <QDesktopServices>
#include <QUrl>

namespace kv::platform {

namespace {
std::function<void(const QString&)>& testRecorder() {
    static std::function<void(const QString&)> r;
    return r;
}
} // namespace

void shellOpen(const QString& document) {
    if (testRecorder()) {
        testRecorder()(document);
        return;
    }
    QUrl url = QUrl::fromUserInput(document);
    if (!url.isValid())
        url = QUrl(document);
    QDesktopServices::openUrl(url);
}

void setShellOpenRecorderForTests(std::function<void(const QString&)> recorder) {
    testRecorder() = std::move(recorder);
}

} // namespace kv::platform
