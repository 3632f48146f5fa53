#include "addsec_.h"

#include "core/SectionsList.h"
#include "toolkit/DialogKeys.h"

#include "MainForm_.h"
#include "add_.h"
#include "captions.h"
#include "core/Error.h"
#include "platform/CodePage.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"

#include <QKeyEvent>
#include <QShowEvent>
#include <QWindow>

Tfrm_addsec* frm_addsec = nullptr;

namespace ui = kv::ui;

namespace {

// Height of a window's frame (title bar and borders); 0 until the window system
// has framed it.
int frameHeight(const QWidget* w) {
    return ui::outerSize(w).height() - w->height();
}

} // namespace

// A dialog frame with a close button only, owned by the main window.
Tfrm_addsec::Tfrm_addsec(QWidget* parent) : QDialog(parent ? parent : frm_main) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_addsec"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);
    ui::applyFormLook(this);
    setFixedSize(225, 69);
    connectHandlers();
    ui::guarded([this] { FormCreate(); });
}

void Tfrm_addsec::connectHandlers() {
    ui::connectGuarded(ed_addsec, &QLineEdit::textChanged, this, [this] { ed_addsecChange(); });
    ui::connectGuarded(btn_addclose, &QPushButton::clicked, this, [this] { btn_addcloseClick(); });
    ui::connectGuarded(btn_cencel, &QPushButton::clicked, this, [this] { btn_cencelClick(); });
}

// Directly below the Add record window's frame, where that window stood at creation.
void Tfrm_addsec::FormCreate() {
    addFrameAtCreate_ = frameHeight(frm_add);
    const QPoint corner = frm_add->pos(); // the frame's corner
    ui::moveOuter(this, corner.x(), corner.y() + ui::outerSize(frm_add).height());
}

// At creation the Add record window had not been framed yet, so its outer height
// lacked the title bar. Before the first opening (from that window, framed by
// then) the missing part is added, so that the two windows touch instead of
// overlapping. move() places the frame's corner both before this window has a
// native window (first opening) and once its own frame is known.
void Tfrm_addsec::setVisible(bool visible) {
    if (visible && !placedWithFrame_) {
        const int missing = frameHeight(frm_add) - addFrameAtCreate_;
        if (missing > 0) {
            ui::moveOuter(this, pos().x(), pos().y() + missing);
            placedWithFrame_ = true;
        }
    }
    QDialog::setVisible(visible);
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
    QWindow* add = frm_add->windowHandle();
    if (self && add && frm_add->isVisible())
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
        throw kv::Error(kv::captionMessage("frm_addsec", "BadSectionName"));
    const QString path = kv::sectionsListPath(kv::platform::windowsDirectory());
    kv::platform::appendToFile(path,
                               kv::platform::encode(ed_addsec->text() + QStringLiteral("\r\n")));
    frm_add->loadSectionEntries();
    frm_add->cmb_section->setEditText(ed_addsec->text());
    accept();
}

void Tfrm_addsec::btn_cencelClick() {
    reject();
}

void Tfrm_addsec::keyPressEvent(QKeyEvent* e) {
    if (!ui::dialogKey(e, btn_cencel))
        QDialog::keyPressEvent(e);
}
