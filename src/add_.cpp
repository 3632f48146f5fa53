#include "add_.h"

#include "WindowTexts.h"
#include "core/CredentialFile.h"
#include "core/ProfileWriter.h"
#include "platform/gui/WindowFrame.h"
#include "settings/Registry.h"
#include "toolkit/Form.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"

#include <QFileInfo>

namespace ui = kv::ui;

// No owner window, so it has a taskbar button of its own; a title bar but no
// window menu and no buttons on it: it closes through its own buttons or Esc.
Tfrm_add::Tfrm_add(const QWidget* anchor) : anchor_(anchor) {
    setupUi(this);
    // The section goes to the file as typed: no completion to another entry,
    // no snapping to an entry that differs in letter case.
    cmb_section->setCompleter(nullptr);
    setObjectName(QStringLiteral("frm_add"));
    // As wide as the main window (the layout was drawn one pixel wider): at its
    // corner against the screen's right edge the whole frame stays on the
    // screen, and window managers that keep frames on it need not move it.
    ui::setUpForm(this, {.flags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowStaysOnTopHint,
                         .clientSize = {224, 172},
                         .cancel = btn_cencel,
                         .focusAtOpen = ed_name,
                         .onOpen = [this] { FormActivate(); }});
    // Qt's own hints for these flags leave the window manager's buttons on.
    kv::platform::setTitleAndBorderOnly(this);
    setWindowModality(Qt::ApplicationModal);
    connectHandlers();
    ui::guarded([this] { FormCreate(); });
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_add::connectHandlers() {
    ui::connectGuarded(ed_name, &QLineEdit::textChanged, this, [this] { ed_nameChange(); });
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    ui::connectGuarded(btn_rec, &QPushButton::clicked, this, [this] { btn_recClick(); });
    ui::connectGuarded(btn_cencel, &QPushButton::clicked, this, [this] { btn_cencelClick(); });
    ui::connectGuarded(btn_addsec, &QPushButton::clicked, this, [this] { btn_addsecClick(); });
}

// The main window's corner as it was placed at start-up; both frames are known
// only once they are shown, so the corner is taken again then.
void Tfrm_add::FormCreate() {
    ui::placeFrame(this, [this] { return ui::designedCorner(anchor_); });
    sections_.emplace();
    loadSectionEntries();
}

// Once per opening: focus coming back from the Add section window is no opening.
void Tfrm_add::FormActivate() {
    ed_name->clear();
    ed_pass->clear();
    // Both boxes are empty now, and Apply follows them.
    ed_nameChange();
    filePath_ = kv::settings::readAutoLoadPath();
    loadSectionEntries();
    lb_file->setText(kv::fileNamePart(filePath_));
    lb_file->adjustSize();
}

void Tfrm_add::sectionAdded(const QString& name) {
    loadSectionEntries();
    cmb_section->setEditText(name);
}

void Tfrm_add::retranslate(kv::Language lang) {
    kv::applyOwnTexts(this, lang);
}

void Tfrm_add::loadSectionEntries() {
    const std::optional<QStringList> entries = sections_->names();
    if (!entries)
        return;
    const QString text = cmb_section->currentText();
    cmb_section->clear();
    cmb_section->addItems(*entries);
    cmb_section->setEditText(text);
}

// Only the name box raises this; typing a password alone changes nothing.
void Tfrm_add::ed_nameChange() {
    btn_rec->setEnabled(!ed_name->text().isEmpty() || !ed_pass->text().isEmpty());
}

// The three texts go to the writer unchanged; it refuses fields that would
// break the file before anything is written.
void Tfrm_add::writeRecord() {
    filePath_ = kv::settings::readAutoLoadPath();
    kv::writePrivateProfileString(cmb_section->currentText(), ed_name->text(), ed_pass->text(),
                                  filePath_);
    fileChanged(filePath_);
}

void Tfrm_add::btn_closeClick() {
    writeRecord();
    accept();
}

// The next record starts at the name box, its old text selected to be typed over;
// the disabled Apply would hand the keys on to whatever follows it.
void Tfrm_add::btn_recClick() {
    writeRecord();
    btn_rec->setEnabled(false);
    ed_name->setFocus(Qt::TabFocusReason);
}

void Tfrm_add::btn_cencelClick() {
    reject();
}

void Tfrm_add::btn_addsecClick() {
    addSection();
}
