#include "options_.h"

#include "WindowTexts.h"
#include "core/CredentialFile.h"
#include "settings/Registry.h"
#include "toolkit/AccessibleNames.h"
#include "toolkit/Filter.h"
#include "toolkit/Form.h"
#include "toolkit/Guard.h"
#include "toolkit/Placement.h"

#include <QPalette>

namespace ui = kv::ui;

namespace {

// Qt has no colour for an active window's border; the active frame shade of
// the style's palette stands in for it.
QColor activeBorderColour() {
    return QPalette().color(QPalette::Active, QPalette::Mid);
}

} // namespace

// Fixed size, title bar with a window menu and a close button, above ordinary
// windows; owned by the main window, so no taskbar button of its own.
Tfrm_options::Tfrm_options(QWidget* owner) : QDialog(owner) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_options"));
    // Both buttons are cancel buttons and OK comes first, so Esc is OK.
    ui::setUpForm(this,
                  {.flags = ui::kDialogFrame | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint,
                   .clientSize = {315, 199},
                   .cancel = btn_close});

    QPalette look = lb_autoload->palette();
    look.setColor(QPalette::Window, activeBorderColour());
    lb_autoload->setPalette(look);
    fille->setItemHeight(13);
    dir->setItemHeight(16);
    drive->setDirList(dir);
    dir->setFileList(fille);
    filter->setFilter(QString::fromUtf8(ui::kDesignFilter));
    filter->setFileList(fille);
    for (QComboBox* box : std::initializer_list<QComboBox*>{drive, filter})
        ui::keepOwnName(box); // no label names them

    connectHandlers();
    ui::guarded([this] { FormCreate(); });
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_options::connectHandlers() {
    ui::connectGuarded(fille, &ui::FileListBox::dblClick, this, [this] { filleDblClick(); });
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    ui::connectGuarded(btn_cencel, &QPushButton::clicked, this, [this] { btn_cencelClick(); });
}

void Tfrm_options::retranslate(kv::Language lang) {
    filter->setFilter(kv::captionText("frm_options", "filter", kv::Prop::Filter, lang));
    kv::applyOwnTexts(this, lang);
    lb_autoload->move(lb->x() + lb->width() + 3, lb_autoload->y());
}

void Tfrm_options::showAutoloadName(const QString& name) {
    lb_autoload->setText(name);
    // Qt sizes an empty label to a default width, which would paint a long
    // band of the border colour; an empty name takes no room.
    if (name.isEmpty())
        lb_autoload->resize(0, lb_autoload->height());
    else
        lb_autoload->adjustSize();
}

// What the window shows is set up here once; opening it refreshes nothing.
void Tfrm_options::FormCreate() {
    ui::placeAtTopRight(this);
    filePath_ = kv::settings::readAutoLoadPath();
    showAutoloadName(kv::fileNamePart(filePath_));
    fille->ApplyFilePath(filePath_);
}

// A preview only: FilePath stays as it is.
void Tfrm_options::filleDblClick() {
    const QString path = fille->GetFilePath();
    if (path.isEmpty())
        return;
    showAutoloadName(fille->fileName());
    showFile(path);
}

// The value label keeps its text: only a double-click changes it.
void Tfrm_options::btn_closeClick() {
    const QString path = fille->GetFilePath();
    if (!path.isEmpty()) {
        kv::settings::writeAutoLoadPath(path);
        showFile(path);
    }
    accept();
}

void Tfrm_options::btn_cencelClick() {
    reject();
}
