#include "MainForm_.h"

#include "WindowSet.h"
#include "about_.h"
#include "add_.h"
#include "base/Error.h"
#include "captions.h"
#include "core/CredentialFile.h"
#include "core/PasswordRecord.h"
#include "core/SectionsList.h"
#include "options_.h"
#include "pass_.h"
#include "platform/Backups.h"
#include "platform/FileAccess.h"
#include "platform/MachineRoot.h"
#include "platform/NativePath.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/WindowFunctions.h"
#include "redactor_.h"
#include "toolkit/AccessibleNames.h"
#include "toolkit/Filter.h"
#include "toolkit/Form.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/ImageList.h"
#include "toolkit/LatestCheck.h"
#include "toolkit/MenuBar.h"
#include "toolkit/Placement.h"
#include "toolkit/Prompts.h"
#include "toolkit/SecretAccessibility.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QMenu>
#include <QSignalBlocker>
#include <QTimer>

#include <memory>

using kv::settings::kProgramKey;
namespace settings = kv::settings;
namespace ui = kv::ui;

Tfrm_main* frm_main = nullptr;

namespace {
constexpr QSize kDesignClientSize{224, 246};
constexpr int kButtonBarHeight = 28;    // the Buttons option adds this to the outer height
constexpr int kButtonSize = 25;         // the bar's square buttons sit on the client's bottom edge
constexpr int kLockedClientHeight = 20; // the locked layout at creation
// The unlock's own heights: 258 more with the bar, else a client height of 248.
constexpr int kUnlockButtonBarGrowth = 258;
constexpr int kUnlockClientHeight = 248;
constexpr int kTrayIconId = 100;
constexpr int kTrayCallbackMessage = kv::platform::kWmUser;
} // namespace

Tfrm_main::Tfrm_main(QWidget* parent) : QMainWindow(parent) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_main"));
    str_vernat->setStrings({QStringLiteral("=")});
    ui::applyFormLook(this); // the menu bar's height follows the font
    // The locked layout hides every menu: the bar then gives its height to the
    // client area, where the password box and OK stand.
    ui::hideWhenEmpty(MainMenu);
    ui::openFirstMenuOnF10(MainMenu);
    // Single border: the user cannot resize it. A remembered place is taken as
    // it is, on a screen or not.
    ui::setUpForm(
        this, {.flags = ui::kMainFrame, .clientSize = kDesignClientSize, .keepOnScreen = false});
    ui::setProgramWindow(this);

    ui::maskWithStars(ed_passw);
    // What the locked layout hides (the list, the menus, the buttons) is out of
    // reach of assistive tools too, and comes back with the unlock.
    ui::reachShownChildrenOnly(this);
    ui::reachShownChildrenOnly(client);
    lb_passw->lower(); // a label lies beneath the controls: the box is drawn over it

    // The separators are items of their own, named like the others.
    N6 = N1->insertSeparator(N7);
    N8 = N1->insertSeparator(N9);
    N25 = N22->insertSeparator(N24);
    N6->setObjectName(QStringLiteral("N6"));
    N8->setObjectName(QStringLiteral("N8"));
    N25->setObjectName(QStringLiteral("N25"));

    // Pictures from the image list.
    N3->setIcon(ui::imageListIcon(ui::kImgNew));
    N2->setIcon(ui::imageListIcon(ui::kImgOpen));
    N15->menuAction()->setIcon(ui::imageListIcon(ui::kImgWindow));
    N13->setIcon(ui::imageListIcon(ui::kImgAbout));
    N14->setIcon(ui::imageListIcon(ui::kImgAdd));
    N9->setIcon(ui::imageListIcon(ui::kImgExit));
    N7->setIcon(ui::imageListIcon(ui::kImgEdit));
    N12->setIcon(ui::imageListIcon(ui::kImgTree));
    N19->menuAction()->setIcon(ui::imageListIcon(ui::kImgGlobe));
    N22->menuAction()->setIcon(ui::imageListIcon(ui::kImgKey));
    SpeedButton2->setIcon(ui::imageListIcon(ui::kImgOpen));
    SpeedButton1->setIcon(ui::imageListIcon(ui::kImgNew));
    SpeedButton4->setIcon(ui::imageListIcon(ui::kImgAdd));
    SpeedButton3->setIcon(ui::imageListIcon(ui::kImgEdit));
    SpeedButton5->setIcon(ui::exitButtonIcon());
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        ui::nameAfterHint(b); // a picture alone says nothing to a screen reader
    QFont bold = N9->font();
    bold.setBold(true);
    N9->setFont(bold); // the File menu's default item

    // The language items are radio items that may also both be unchecked.
    auto* lang = new QActionGroup(this);
    lang->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);
    lang->addAction(N20);
    lang->addAction(English1);

    dlg_open.filter = dlg_save.filter = QString::fromUtf8(ui::kDesignFilter);
    dlg_save.overwritePrompt = true;

    passwCheck_ = new ui::LatestCheck(this);
    fileWatch_ = new kv::platform::FileWatch(this);
    buildTrayMenu();
    connectHandlers();
    str_vernat->setHintText(kv::captionText("frm_main", "str_vernat", kv::Language::Russian));
    ui::guarded([this] { FormCreate(); });
    refreshHint();
}

// The first-start hint is drawn while no auto-load file is named. It is only a
// hint: a settings store that cannot be read shows none, and no error.
void Tfrm_main::refreshHint() {
    bool noFile = false;
    try {
        kv::settings::Registry reg;
        noFile = !reg.openKey(kProgramKey, false) || !reg.valueExists(settings::kFilePath) ||
                 reg.readString(settings::kFilePath).isEmpty();
    } catch (const std::exception&) {
    }
    str_vernat->setHintShown(noFile);
}

Tfrm_main::~Tfrm_main() = default;

void Tfrm_main::buildTrayMenu() {
    TrayPopupMenu = new QMenu(this);
    TrayPopupMenu->setObjectName(QStringLiteral("TrayPopupMenu"));
    N4 = TrayPopupMenu->addAction(QStringLiteral("Добавить"));
    N4->setObjectName(QStringLiteral("N4"));
    MenuItemShow = TrayPopupMenu->addAction(QStringLiteral("Показать"));
    MenuItemShow->setObjectName(QStringLiteral("MenuItemShow"));
    N5 = TrayPopupMenu->addSeparator();
    N5->setObjectName(QStringLiteral("N5"));
    MenuItemExit = TrayPopupMenu->addAction(QStringLiteral("Выход"));
    MenuItemExit->setObjectName(QStringLiteral("MenuItemExit"));
    QFont bold = MenuItemExit->font();
    bold.setBold(true);
    MenuItemExit->setFont(bold);
    TrayPopupMenu->setDefaultAction(MenuItemExit);
}

void Tfrm_main::connectHandlers() {
    const auto on = [this](QAction* a, void (Tfrm_main::*handler)()) {
        ui::connectGuarded(a, &QAction::triggered, this, [this, handler] { (this->*handler)(); });
    };
    on(N2, &Tfrm_main::N2Click);
    on(N3, &Tfrm_main::N3Click);
    on(N14, &Tfrm_main::N14Click);
    on(N7, &Tfrm_main::N7Click);
    on(N9, &Tfrm_main::N9Click);
    on(N12, &Tfrm_main::N12Click);
    on(N21, &Tfrm_main::N21Click);
    on(N26, &Tfrm_main::N26Click);
    on(N18, &Tfrm_main::N18Click);
    on(N11, &Tfrm_main::N11Click);
    on(N23, &Tfrm_main::N23Click);
    on(N24, &Tfrm_main::N24Click);
    on(N20, &Tfrm_main::N20Click);
    on(English1, &Tfrm_main::English1Click);
    on(N13, &Tfrm_main::N13Click);
    on(N4, &Tfrm_main::N4Click);
    on(MenuItemShow, &Tfrm_main::MenuItemShowClick);
    on(MenuItemExit, &Tfrm_main::MenuItemExitClick);

    const auto onButton = [this](QToolButton* b, void (Tfrm_main::*handler)()) {
        ui::connectGuarded(b, &QToolButton::clicked, this, [this, handler] { (this->*handler)(); });
    };
    onButton(SpeedButton1, &Tfrm_main::SpeedButton1Click);
    onButton(SpeedButton2, &Tfrm_main::SpeedButton2Click);
    onButton(SpeedButton3, &Tfrm_main::SpeedButton3Click);
    onButton(SpeedButton4, &Tfrm_main::SpeedButton4Click);
    onButton(SpeedButton5, &Tfrm_main::SpeedButton5Click);

    connect(str_vernat, &ui::NameValueGrid::selectCell, this, [this](int col, int row) {
        ui::guarded([=, this] { str_vernatSelectCell(col, row); });
    });
    ui::connectGuarded(btn_okpassw, &QPushButton::clicked, this, [this] { btn_okpasswClick(); });
    ui::connectGuarded(ed_passw, &QLineEdit::textChanged, this, [this] { ed_passwChange(); });
    connect(passwCheck_, &ui::LatestCheck::answered, btn_okpassw, &QPushButton::setEnabled);
    ui::connectGuarded(ed_passw, &QLineEdit::returnPressed, this, [this] { ed_passwReturn(); });
    connect(fileWatch_, &kv::platform::FileWatch::changed, this, &Tfrm_main::followFileOnDisk);
}

void Tfrm_main::iniRegistry() {
    reg_ = std::make_unique<kv::settings::Registry>();
}

std::optional<QString> Tfrm_main::chooseFileToOpen(QWidget* over) {
    if (!dlg_open.execute(over))
        return std::nullopt;
    return dlg_open.fileName;
}

void Tfrm_main::setFilterText(const QString& dialog, const QString& filter) {
    (dialog == QLatin1String("dlg_open") ? dlg_open : dlg_save).filter = filter;
}

// The file is read through first, so a failure leaves the list as it was; the
// old lines go before the new ones are split, so only one list is ever held,
// and the file itself is never held whole.
void Tfrm_main::loadListWhole(const QString& path) {
    const auto asRead = kv::platform::FileWatch::State::of(path);
    kv::WholeTextFile file(path);
    str_vernat->makeStrings([&file] { return file.store(); });
    fileWatch_->watch(path, asRead); // the list shows this file now: follow it
}

void Tfrm_main::reloadListLines(const QString& path) {
    const auto asRead = kv::platform::FileWatch::State::of(path);
    const QByteArray bytes = kv::platform::readTextFile(path);
    str_vernat->makeStrings([&bytes] { return kv::splitNonEmptyLinesStore(bytes); });
    fileWatch_->watch(path, asRead);
}

// Another program changed the file the list shows, in place or by a replace:
// the list follows, the current row kept where it can be. Quietly, also in
// the locked layout: a file gone for a moment or caught in the middle of a
// write leaves the list as it was, and the next change is followed again.
void Tfrm_main::followFileOnDisk(const QString& path) {
    try {
        kv::WholeTextFile file(path);
        str_vernat->followStrings([&file] { return file.store(); });
    } catch (const std::exception&) {
    }
}

// Creation routine: runs once while the window is created. The taskbar style
// and the tray record do not depend on the store, so they are carried out also
// when an earlier step fails: without them a minimise would hide the window
// behind an icon that is never shown.
void Tfrm_main::FormCreate() {
    std::exception_ptr failure;
    try {
        readStartSettings();
    } catch (...) {
        failure = std::current_exception();
    }
    setUpTaskbarAndTray();
    // Locked, the list is out of sight (and out of reach of assistive tools)
    // from the start, not only once the window is shown.
    if (lockInForce(failure)) {
        ui::setClientHeight(this, kLockedClientHeight);
        str_vernat->hide();
    }
    if (failure) {
        reg_.reset();
        std::rethrow_exception(failure);
    }
    // The added option is read last: a value of the wrong type, edited in by
    // hand, is reported without cutting the routine's own steps short.
    // Missing (every store from before the option) means off.
    N26->setChecked(reg_->valueExists(settings::kClearClipboard) &&
                    reg_->readBool(settings::kClearClipboard));
    reg_.reset();
}

// Steps up to the placement: folders, the sections list and the stored settings.
void Tfrm_main::readStartSettings() {
    windowsDir_ = kv::platform::windowsDirectory();
    iniRegistry();
    dlg_save.initialDir = QDir::currentPath();
    dlg_open.initialDir = QDir::currentPath();
    const QString sections = kv::sectionsListPath(windowsDir_);
    if (!kv::platform::pathExists(sections))
        kv::platform::createEmptyFile(sections, kv::platform::machineFileMode());

    if (reg_->openKey(kProgramKey, false)) {
        const QString path = reg_->readString(settings::kFilePath);
        if (!path.isEmpty()) {
            try {
                loadListWhole(path);
            } catch (const std::exception&) {
                ui::messageBox(QStringLiteral(
                    "Невозможно загрузить указанный файл! Проверьте путь и имя файла!"));
            }
        }
        const bool onTop = reg_->readBool(settings::kStayOnTop);
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        N18->setChecked(onTop);
        if (reg_->readString(settings::kLang) == settings::kLangRussian)
            N20->setChecked(true);
        else
            English1->setChecked(true);
        if (reg_->readBool(settings::kPosition)) {
            ui::setTop(this, reg_->readInteger(settings::kPosY));
            ui::setLeft(this, reg_->readInteger(settings::kPosX));
            N11->setChecked(true);
        } else {
            ui::placeAtTopRight(this);
            N11->setChecked(false);
        }
    } else {
        // A settings file that is no registry file is kept aside, said once.
        if (const auto notice = settings::setAsideDamagedStore())
            ui::errorBox(kv::messageText(*notice));
        settings::writeFirstRunValues(*reg_);
        ui::placeAtTopRight(this);
    }
}

void Tfrm_main::setUpTaskbarAndTray() {
    // Minimising is the way into the tray: where the window manager offers no
    // minimise without a taskbar button, the window keeps one while the
    // notification area is there.
    kv::platform::setNoTaskbarButtonUnlessMinimiseWithheld(this, kv::platform::notifyAreaAvailable);

    IconData.cbSize = kv::platform::kNotifyIconDataSize;
    winId(); // the native window must exist for the record
    IconData.hWnd = this;
    IconData.uID = kTrayIconId;
    IconData.uFlags = kv::platform::NIF_MESSAGE | kv::platform::NIF_ICON | kv::platform::NIF_TIP;
    IconData.uCallbackMessage = kTrayCallbackMessage;
    IconData.hIcon = ui::applicationIcon();
    IconData.szTip = QApplication::applicationName();
    IconData.callback = [this](int message) { ui::guarded([=, this] { TrayNotify(message); }); };
    IconData.menu = TrayPopupMenu;
}

void Tfrm_main::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    // Activation normally follows the first show; a window manager that does not
    // activate new windows must not leave the window without its layout.
    if (!activated_)
        QTimer::singleShot(0, this, [this] { runActivationOnce(); });
}

bool Tfrm_main::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate && !activated_)
        runActivationOnce();
    return QMainWindow::event(e);
}

// The activation routine belongs to start-up only: focus coming back from a
// dialog or from another program must not reload the list or grow the window.
void Tfrm_main::runActivationOnce() {
    if (activated_ || !isVisible())
        return;
    activated_ = true;
    ui::guarded([this] { FormActivate(); });
}

// A step that fails before the lock step must not leave the list open: the
// locked layout is applied all the same, and the first error is reported after it.
void Tfrm_main::FormActivate() {
    std::exception_ptr failure;
    try {
        activationSteps();
    } catch (...) {
        failure = std::current_exception();
    }
    if (lockInForce(failure))
        showLockedLayout();
    else if (!failure)
        showNormalLayout();
    reg_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// Whether the window starts locked, through a handle of its own. A Lock that
// cannot be read (another type, edited in by hand, or a store that cannot be
// read) keeps the window locked while a master password is stored: a broken
// value must never open the list. Its error is kept for the caller to report.
bool Tfrm_main::lockInForce(std::exception_ptr& failure) {
    try {
        settings::Registry reg;
        return reg.openKey(kProgramKey, false) && reg.readBool(settings::kLock);
    } catch (...) {
        if (!failure)
            failure = std::current_exception();
        return kv::passwordRecordStored();
    }
}

// The language, the list reloaded without empty lines.
void Tfrm_main::activationSteps() {
    iniRegistry();
    reg_->openKey(kProgramKey, false);
    const QString lang = reg_->readString(settings::kLang);
    if (lang == settings::kLangRussian)
        N20->setChecked(true);
    if (lang == settings::kLangEnglish)
        English1->setChecked(true);
    if (lang == settings::kLangEnglish) {
        setWindowTitle(QStringLiteral("Enter password"));
        SpeedButton1->setToolTip(QStringLiteral("Save file"));
        SpeedButton2->setToolTip(QStringLiteral("Open file"));
        SpeedButton3->setToolTip(QStringLiteral("Add record"));
        SpeedButton4->setToolTip(QStringLiteral("Edit file"));
        SpeedButton5->setToolTip(QStringLiteral("Exit"));
    } else if (lang == settings::kLangRussian) {
        setWindowTitle(QStringLiteral("Введите пароль"));
        SpeedButton2->setToolTip(QStringLiteral("Открыть файл"));
        SpeedButton1->setToolTip(QStringLiteral("Сохранить файл"));
        SpeedButton3->setToolTip(QStringLiteral("Добавить запись"));
        SpeedButton4->setToolTip(QStringLiteral("Редактировать файл"));
        SpeedButton5->setToolTip(QStringLiteral("Выход"));
    }
    LangSelect();
    ed_passw->hide();
    tellCutShortWrites();

    iniRegistry();
    if (reg_->openKey(kProgramKey, false)) {
        const QString path = reg_->readString(settings::kFilePath);
        kv::platform::removeStaleTemporaries(path);
        if (kv::platform::isFile(path))
            reloadListLines(path);
    }
}

// The list, the three menus, the button bar and the tray's add item.
void Tfrm_main::hideLockedParts(bool hidden) {
    str_vernat->setHidden(hidden);
    for (QMenu* m : {N1, N16, N10})
        m->menuAction()->setVisible(!hidden);
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        b->setHidden(hidden);
    N4->setVisible(!hidden);
}

void Tfrm_main::showLockedLayout() {
    N23->setChecked(true);
    hideLockedParts(true);
    ed_passw->show();
    btn_okpassw->show();
    lb_passw->show();
    ed_passw->setFocus();
}

void Tfrm_main::showNormalLayout() {
    setWindowTitle(QStringLiteral("Korvalind"));
    hideLockedParts(false); // hidden at creation when the lock was on then
    const bool buttons = reg_->readBool(settings::kButtons);
    N21->setChecked(buttons);
    if (buttons) {
        ui::setOuterHeight(this, ui::outerSize(this).height() + kButtonBarHeight);
        N21->setIcon(ui::imageListIcon(ui::kImgButtonsOn));
    } else {
        N21->setIcon(ui::imageListIcon(ui::kImgButtonsOff));
    }
    N18->setChecked(reg_->readBool(settings::kStayOnTop));
}

// A write in place that a crash cut short is told once, with where the old
// bytes are kept.
void Tfrm_main::tellCutShortWrites() {
    for (const kv::platform::CutShortWrite& w : kv::platform::takeCutShortWrites())
        ui::messageBox(
            kv::Error::fill(kv::captionMessage("frm_main", "CutShortWrite"), {w.file, w.copy}));
}

void Tfrm_main::closeEvent(QCloseEvent* e) {
    ui::guarded([this] { FormClose(); });
    clipboardWipe.wipeNow(); // a copied cell does not outlive the program
    e->accept();
    QMainWindow::closeEvent(e);
    kv::windowSetClosed();
}

void Tfrm_main::FormClose() {
    kv::platform::shellNotifyIcon(kv::platform::NIM_DELETE, IconData);
    iniRegistry();
    reg_->openKey(kProgramKey, true);
    reg_->writeInteger(settings::kPosX, ui::outerLeft(this));
    reg_->writeInteger(settings::kPosY, ui::outerTop(this));
    reg_.reset();
}

void Tfrm_main::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    placeButtonBar();
}

// The buttons are anchored to the bottom of the client area: at the designed
// height the list covers them, 28 pixels more bring them into view.
void Tfrm_main::placeButtonBar() {
    const int top = client->height() - kButtonSize;
    for (QToolButton* b : {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
        b->move(b->x(), top);
    str_vernat->raise();
}

void Tfrm_main::str_vernatSelectCell(int col, int row) {
    // A text box would end the text at a zero character, and so does the copy.
    QString text = str_vernat->cellText(col, row);
    if (const qsizetype zero = text.indexOf(QChar(0)); zero >= 0)
        text.truncate(zero);
    // An empty cell copies nothing: the clipboard keeps what it held.
    if (text.isEmpty())
        return;
    kv::platform::setClipboardText(text);
    if (N26->isChecked())
        clipboardWipe.arm(text);
}

// Open: the file becomes the auto-load file only once it has loaded.
void Tfrm_main::N2Click() {
    const std::optional<QString> chosen = chooseFileToOpen(this);
    if (!chosen)
        return;
    const QString path = *chosen;
    loadListWhole(path);
    settings::writeAutoLoadPath(path);
    refreshHint();
}

// New: an empty file (an existing one is emptied after the dialog asked).
void Tfrm_main::N3Click() {
    if (!dlg_save.execute(this))
        return;
    const QString path = dlg_save.fileName;
    kv::platform::emptyCredentialFile(path);
    loadListWhole(path);
    settings::writeAutoLoadPath(path);
    refreshHint();
}

void Tfrm_main::N9Click() {
    close();
}
void Tfrm_main::N14Click() {
    frm_add->exec();
}
void Tfrm_main::N4Click() {
    frm_add->exec();
}
void Tfrm_main::N7Click() {
    frm_redactor->exec();
}
void Tfrm_main::N12Click() {
    frm_options->exec();
    refreshHint(); // the chooser may have named a file
}
void Tfrm_main::N24Click() {
    frm_setpass->exec();
}
void Tfrm_main::N13Click() {
    frm_about->exec();
}

// An option's value, through a fresh handle of the main window's slot.
void Tfrm_main::storeBool(const QString& name, bool value, bool canCreate) {
    iniRegistry();
    reg_->openKey(kProgramKey, canCreate);
    reg_->writeBool(name, value);
    reg_.reset();
}

void Tfrm_main::N18Click() {
    const bool onTop = N18->isChecked();
    const QPoint at = pos();
    const bool shown = isVisible();
    setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
    move(at);
    if (shown) {
        show(); // changing the style re-creates the native window
        activateWindow();
    }
    storeBool(settings::kStayOnTop, onTop);
}

// Turned off, a pending clear is dropped: the user asked to keep the clipboard.
void Tfrm_main::N26Click() {
    const bool on = N26->isChecked();
    if (!on)
        clipboardWipe.disarm();
    storeBool(settings::kClearClipboard, on);
}

void Tfrm_main::N11Click() {
    storeBool(settings::kPosition, N11->isChecked());
}

void Tfrm_main::N21Click() {
    const bool on = N21->isChecked();
    N21->setIcon(ui::imageListIcon(on ? ui::kImgButtonsOn : ui::kImgButtonsOff));
    const int height = ui::outerSize(this).height();
    ui::setOuterHeight(this, on ? height + kButtonBarHeight : height - kButtonBarHeight);
    storeBool(settings::kButtons, on);
}

// The protection item opens the key without creating it.
void Tfrm_main::N23Click() {
    storeBool(settings::kLock, N23->isChecked(), false);
}

void Tfrm_main::writeLang(const QString& lang) {
    iniRegistry();
    reg_->openKey(kProgramKey, true);
    reg_->writeString(settings::kLang, lang);
    reg_.reset();
}

void Tfrm_main::N20Click() {
    LangSelect();
    writeLang(settings::kLangRussian);
}

void Tfrm_main::English1Click() {
    LangSelect();
    writeLang(settings::kLangEnglish);
}

void Tfrm_main::LangSelect() {
    if (English1->isChecked())
        kv::applyCaptions(kv::Language::English);
    else if (N20->isChecked())
        kv::applyCaptions(kv::Language::Russian);
}

// Minimising never minimises: the window hides behind the tray icon.
void Tfrm_main::changeEvent(QEvent* e) {
    QMainWindow::changeEvent(e);
    if (e->type() == QEvent::WindowStateChange && (windowState() & Qt::WindowMinimized))
        QTimer::singleShot(0, this, [this] { ui::guarded([this] { SysCommandHook(); }); });
}

void Tfrm_main::SysCommandHook() {
    if (!(windowState() & Qt::WindowMinimized))
        return;
    // Without a notification area the window stays shown: with no taskbar
    // button and no icon it could never be reached again.
    if (!kv::platform::shellNotifyIcon(kv::platform::NIM_ADD, IconData)) {
        setWindowState(windowState() & ~Qt::WindowMinimized);
        return;
    }
    // Hidden as it is, minimised. Restored first, it would be mapped again by
    // the window manager just before the hide: the window would come back for
    // a moment (long on a busy machine) and the hide would race that map.
    hide();
    MenuItemShow->setEnabled(true);
}

void Tfrm_main::TrayNotify(int mouseMessage) {
    if (mouseMessage == kv::platform::kWmLButtonDblClk) {
        showFromTray();
    } else if (mouseMessage == kv::platform::kWmRButtonDown) {
        const QPoint at = kv::platform::cursorPos();
        kv::platform::setForegroundWindow(this);
        TrayPopupMenu->exec(at);
    }
}

// The window was hidden minimised. It is shown so first, with all its
// states (on top, no taskbar button) for the window manager to read, and then
// restored, which asks the window manager to map it as it should.
void Tfrm_main::showFromTray() {
    show();
    setWindowState(windowState() & ~Qt::WindowMinimized);
    raise();
    activateWindow();
    kv::platform::shellNotifyIcon(kv::platform::NIM_DELETE, IconData);
}

// A second start of the program: the running window comes forward, from the
// notification area too, with a modal window still in front of it. The lock
// stays as it is.
void Tfrm_main::SecondStartShow() {
    if (isHidden())
        showFromTray();
    else
        kv::platform::setForegroundWindow(this);
    if (QWidget* modal = QApplication::activeModalWidget())
        kv::platform::setForegroundWindow(modal);
}

void Tfrm_main::MenuItemShowClick() {
    showFromTray();
}

void Tfrm_main::MenuItemExitClick() {
    kv::platform::shellNotifyIcon(kv::platform::NIM_DELETE, IconData);
    close();
}

// The live check: OK is enabled only while the box holds the master password.
// The digest test takes tens of milliseconds, so the check (which reads the
// record afresh) runs off the GUI thread and the box shows each key at once;
// OK stays disabled until the latest text is answered. A record that cannot
// be read verifies nothing.
void Tfrm_main::ed_passwChange() {
    btn_okpassw->setEnabled(false);
    // The check may wait behind another: the text waits in a copy that is
    // wiped once the check has run or been dropped.
    auto typed = std::make_shared<const kv::TypedPassword>(ed_passw->text());
    passwCheck_->request([typed] { return kv::passwordMatches(typed->text()); });
}

bool Tfrm_main::passwordCheckPending() const {
    return passwCheck_->pending();
}

// OK is the window's default button: Enter in the box presses it while it is
// enabled. Enter that comes before the live check has answered gets the answer
// at once, as it would have had it with a check that kept the keys waiting.
void Tfrm_main::ed_passwReturn() {
    if (!btn_okpassw->isVisible())
        return;
    if (passwCheck_->pending()) {
        passwCheck_->cancel();
        btn_okpassw->setEnabled(kv::passwordMatches(ed_passw->text()));
    }
    if (btn_okpassw->isEnabled())
        btn_okpassw->click();
}

void Tfrm_main::btn_okpasswClick() {
    ui::guarded([this] {
        if (kv::passwordMatches(ed_passw->text()))
            unlock();
    });
    LangSelect(); // after every attempt, whether the text verified or not
}

// From the locked layout to the normal one, with the heights the unlock uses.
void Tfrm_main::unlock() {
    hideLockedParts(false);
    ed_passw->hide();
    btn_okpassw->hide(); // the label stays; the list covers it
    forgetTypedPassword();
    str_vernat->raise();
    iniRegistry();
    reg_->openKey(kProgramKey, false);
    setWindowTitle(QStringLiteral("Korvalind"));
    const bool buttons = reg_->readBool(settings::kButtons);
    N21->setChecked(buttons);
    // A Lock that cannot be read (the window was kept locked for it) leaves
    // the mark as it is; the window still gets its unlocked height.
    std::exception_ptr failure;
    try {
        N23->setChecked(reg_->readBool(settings::kLock));
    } catch (...) {
        failure = std::current_exception();
    }
    if (buttons) {
        ui::setOuterHeight(this, ui::outerSize(this).height() + kUnlockButtonBarGrowth);
        N21->setIcon(ui::imageListIcon(ui::kImgButtonsOn));
    } else {
        N21->setIcon(ui::imageListIcon(ui::kImgButtonsOff));
        ui::setClientHeight(this, kUnlockClientHeight);
    }
    reg_.reset();
    if (failure)
        std::rethrow_exception(failure);
}

// The master password must not stay in the hidden box for the rest of the run.
// setText drops the box's undo history too; no check runs, the window is open.
void Tfrm_main::forgetTypedPassword() {
    const QSignalBlocker quiet(ed_passw);
    ed_passw->setText(QString());
}
