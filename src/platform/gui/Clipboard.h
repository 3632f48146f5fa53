#pragma once
#include <QString>

namespace kv::platform {

// Puts plain text on the clipboard, marked secret so that clipboard managers
// keep it out of their history (x-kde-passwordManagerHint = secret). An empty
// text leaves the clipboard as it is.
void setClipboardText(const QString& text);
QString clipboardText();

} // namespace kv::platform

#include "platform/Countdown.h"

#include <QObject>
#include <memory>

namespace kv::platform {

// Takes a copied text off the clipboard after the machine's clipboardWaitMs()
// (see platform/System.h) or on request, but only
// while the clipboard still holds that text: what was copied since is kept.
class ClipboardWipe : public QObject {
    Q_OBJECT
public:
    explicit ClipboardWipe(QObject* parent = nullptr);
    ~ClipboardWipe() override;
    // Starts the wait for this text again (a new copy replaces the old one).
    void arm(const QString& text);
    // Forgets the text; nothing is cleared.
    void disarm();
    // Clears the clipboard now if it still holds the text, then forgets it.
    void wipeNow();
    bool armed() const { return countdown_->running(); }
    int remainingMs() const { return countdown_->remainingMs(); }

private:
    std::unique_ptr<Countdown> countdown_; // on the machine's clock
    QString text_;
};

} // namespace kv::platform
