#include "pass_.h"

#include "MainForm_.h"
#include "core/PasswordRecord.h"
#include "toolkit/DialogKeys.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"

#include <QHideEvent>
#include <QKeyEvent>
#include <QShowEvent>

Tfrm_setpass* frm_setpass = nullptr;

namespace ui = kv::ui;

// A dialog frame with a close button only, owned by the main window.
Tfrm_setpass::Tfrm_setpass(QWidget* parent) : QDialog(parent ? parent : frm_main) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_setpass"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui::applyFormLook(this);
    setFixedSize(178, 98); // no menu bar: the client area is the whole widget
    ed_pass->setStyleSheet(QStringLiteral("lineedit-password-character: 42")); // "*"
    // The frame is known only after the first show; the window is centred again then.
    ui::keepPlacementUntilFramed(this, [this] { return centredOverMain(); });
    connectHandlers();
}

void Tfrm_setpass::connectHandlers() {
    ui::connectGuarded(ed_pass, &QLineEdit::textChanged, this, [this] { ed_passChange(); });
    ui::connectGuarded(chb_showpass, &QCheckBox::clicked, this, [this] { chb_showpassClick(); });
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    ui::connectGuarded(btn_cancel, &QPushButton::clicked, this, [this] { btn_cancelClick(); });
}

// Once per opening; a show by the window system is no opening.
void Tfrm_setpass::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous())
        ui::guarded([this] { FormActivate(); });
}

// A closed window keeps no password in its box.
void Tfrm_setpass::hideEvent(QHideEvent* e) {
    QDialog::hideEvent(e);
    if (!e->spontaneous())
        ed_pass->clear();
}

// Centred over the main window as it is now, outer sizes, top first.
void Tfrm_setpass::FormActivate() {
    ed_pass->clear();
    ed_passChange();
    const QPoint corner = centredOverMain();
    ui::setTop(this, corner.y());
    ui::setLeft(this, corner.x());
    ed_pass->setFocus();
}

QPoint Tfrm_setpass::centredOverMain() const {
    const QSize main = ui::outerSize(frm_main);
    const QSize own = ui::outerSize(this);
    return {ui::outerLeft(frm_main) + main.width() / 2 - own.width() / 2,
            ui::outerTop(frm_main) + main.height() / 2 - own.height() / 2};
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

void Tfrm_setpass::keyPressEvent(QKeyEvent* e) {
    const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
    // Enter ticks no check box: only a focused push button takes it.
    if (enter && focusWidget() == chb_showpass)
        return;
    if (!ui::dialogKey(e, btn_cancel))
        QDialog::keyPressEvent(e);
}
