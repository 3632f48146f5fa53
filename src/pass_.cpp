#include "pass_.h"

#include "WindowTexts.h"
#include "core/PasswordRecord.h"
#include "toolkit/AccessibleNames.h"
#include "toolkit/Form.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/SecretBox.h"

namespace ui = kv::ui;

// A dialog frame with a close button only, owned by the main window.
Tfrm_setpass::Tfrm_setpass(QWidget* owner) : QDialog(owner), owner_(owner) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_setpass"));
    // A closed window keeps no password in its box, nor in the memory the box
    // gives back, however it was closed.
    ui::setUpForm(this, {.clientSize = {178, 98},
                         .cancel = btn_cancel,
                         .onOpen = [this] { FormActivate(); },
                         .onClose = [this] { ui::wipeTypedText(ed_pass); }});
    ui::maskWithStars(ed_pass);
    connectHandlers();
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_setpass::retranslate(kv::Language lang) {
    kv::applyOwnTexts(this, lang);
}

void Tfrm_setpass::connectHandlers() {
    ui::nameAfterCaption(ed_pass, this); // the box has no label
    ui::connectGuarded(ed_pass, &QLineEdit::textChanged, this, [this] { ed_passChange(); });
    ui::connectGuarded(chb_showpass, &QCheckBox::clicked, this, [this] { chb_showpassClick(); });
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    ui::connectGuarded(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
}

// Centred over the main window as it is now, outer sizes; the frame is known
// only after the first show, so the window is centred again then.
void Tfrm_setpass::FormActivate() {
    ed_pass->clear();
    ed_passChange();
    ui::placeFrame(this, [this] { return centredOverMain(); });
    ed_pass->setFocus();
}

QPoint Tfrm_setpass::centredOverMain() const {
    const QSize main = ui::outerSize(owner_);
    const QSize own = ui::outerSize(this);
    return {ui::outerLeft(owner_) + main.width() / 2 - own.width() / 2,
            ui::outerTop(owner_) + main.height() / 2 - own.height() / 2};
}

// A lone blank is a password too.
void Tfrm_setpass::ed_passChange() {
    btn_close->setEnabled(!ed_pass->text().isEmpty());
}

void Tfrm_setpass::chb_showpassClick() {
    ed_pass->setEchoMode(chb_showpass->isChecked() ? QLineEdit::Normal : QLineEdit::Password);
    ed_pass->setFocus();
}

// A failed store ends here: the window stays open with its text.
void Tfrm_setpass::btn_closeClick() {
    kv::storePassword(ed_pass->text());
    accept();
}

void Tfrm_setpass::btn_cancelClick() {
    reject();
}
