#include "toolkit/SecretBox.h"

#include <QLineEdit>
#include <sodium.h>

namespace kv::ui {

namespace {

// A copy of a text shares its buffer: zeroing through it zeroes the owner's.
void zeroShared(const QString& held) {
    if (!held.isEmpty() && held.data_ptr().isMutable())
        sodium_memzero(const_cast<QChar*>(held.constData()),
                       size_t(held.capacity()) * sizeof(QChar));
}

} // namespace

void wipeTypedText(QLineEdit* box) {
    const QString text = box->text();
    const QString shown = box->displayText();
    zeroShared(text);
    zeroShared(shown);
    box->setText(QString());
}

} // namespace kv::ui
