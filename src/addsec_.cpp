#include "addsec_.h"

#include "WindowTexts.h"
#include "base/Error.h"
#include "core/SectionsList.h"
#include "toolkit/AccessibleNames.h"
#include "toolkit/Form.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"

#include <QShowEvent>
#include <QWindow>

namespace ui = kv::ui;

// A dialog frame with a close button only, owned by the main window.
Tfrm_addsec::Tfrm_addsec(QWidget* owner, QWidget* below) : QDialog(owner), below_(below) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_addsec"));
    // As wide as the Add record window it stands below.
    ui::setUpForm(this, {.clientSize = {224, 69}, .cancel = btn_cencel, .focusAtOpen = ed_addsec});
    connectHandlers();
    ui::guarded([this] { FormCreate(); });
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_addsec::retranslate(kv::Language lang) {
    kv::applyOwnTexts(this, lang);
}

void Tfrm_addsec::connectHandlers() {
    ui::nameAfterCaption(ed_addsec, this); // the box has no label
    ui::connectGuarded(ed_addsec, &QLineEdit::textChanged, this, [this] { ed_addsecChange(); });
    ui::connectGuarded(btn_addclose, &QPushButton::clicked, this, [this] { btn_addcloseClick(); });
    ui::connectGuarded(btn_cencel, &QPushButton::clicked, this, [this] { btn_cencelClick(); });
}

// Directly below the Add record window's frame, where the window manager put
// that window. Its frame (title bar included) is known only once it was shown,
// before this window opens from it: the place is taken again then.
void Tfrm_addsec::FormCreate() {
    ui::placeFrame(this, [this] {
        const QRectF frame = ui::outerRect(below_);
        const QPointF corner = below_->isVisible() ? frame.topLeft() : ui::designedCorner(below_);
        return QPointF(corner.x(), corner.y() + frame.height());
    });
}

void Tfrm_addsec::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    keepAboveTheAddRecordWindow();
}

// Shown on top of the Add record window, not of its owner the main window: a
// window manager raises a dialog's transient parent with it, and the main window
// raised over the Add record window would hide the record being typed.
void Tfrm_addsec::keepAboveTheAddRecordWindow() {
    QWindow* self = windowHandle();
    QWindow* add = below_->windowHandle();
    if (self && add && below_->isVisible())
        self->setTransientParent(add);
}

// A lone blank is text too.
void Tfrm_addsec::ed_addsecChange() {
    btn_addclose->setEnabled(!ed_addsec->text().isEmpty());
}

// A pasted line break would add more than one name, and a zero character would
// end the list for the section box: such a name is refused, nothing written.
void Tfrm_addsec::btn_addcloseClick() {
    const QString name = ed_addsec->text();
    if (name.contains(u'\r') || name.contains(u'\n') || name.contains(QChar(0)))
        throw kv::Error(kv::Message::BadSectionName);
    kv::SectionsList().append(name);
    sectionAdded(name);
    accept();
}

void Tfrm_addsec::btn_cencelClick() {
    reject();
}
