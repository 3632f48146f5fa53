#include "MainForm_.h"

#include "CredentialList.h"
#include "MainMenus.h"
#include "WindowTexts.h"
#include "base/Error.h"
#include "base/Steps.h"
#include "core/CredentialFile.h"
#include "core/SectionsList.h"
#include "platform/gui/Clipboard.h"
#include "settings/Registry.h"
#include "toolkit/AccessibleReach.h"
#include "toolkit/Filter.h"
#include "toolkit/Form.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/ImageList.h"
#include "toolkit/MenuBar.h"
#include "toolkit/ModalInSight.h"
#include "toolkit/Placement.h"
#include "toolkit/Prompts.h"
#include "toolkit/SecretAccessibility.h"

#include <QCloseEvent>
#include <QDir>
#include <QScopeGuard>

#include <utility>

namespace settings = kv::settings;
namespace ui = kv::ui;

namespace {
constexpr QSize kDesignClientSize{224, 246};
constexpr int kButtonBarHeight = 28; // the Buttons option adds this to the outer height
constexpr int kButtonSize = 25;      // the bar's square buttons sit on the client's bottom edge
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

    const kv::MenuSeparators separators = kv::dressMainMenus(this, *this);
    N6 = separators.N6;
    N8 = separators.N8;
    N25 = separators.N25;
    N20 = languageItem(kv::Language::Russian);
    English1 = languageItem(kv::Language::English);

    dlg_open.filter = dlg_save.filter = QString::fromUtf8(ui::kDesignFilter);
    dlg_save.overwritePrompt = true;

    list_ = new kv::CredentialList(str_vernat, this);
    // Once, after the first show: focus coming back from a dialog or from
    // another program must not reload the list or grow the window.
    activation_ = new ui::FirstActivation(this, [this] { FormActivate(); });
    tray_ = new kv::Tray(this, IconData, [this] { SysCommandHook(); });
    TrayPopupMenu = tray_->menu;
    N4 = tray_->addItem;
    MenuItemShow = tray_->showItem;
    N5 = tray_->separator;
    MenuItemExit = tray_->exitItem;
    lock_ = new kv::Lock(this, *this, N4);
    connectHandlers();
    str_vernat->setHintText(
        kv::captionText("frm_main", "str_vernat", kv::Prop::Placeholder, kv::kFirstLanguage));
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
    ui::guarded([this] { FormCreate(); });
    str_vernat->setHintShown(options_.namesNoFile());
}

// The first-start hint is drawn while no auto-load file is named; after a
// command that may have named one, the store is asked again.
void Tfrm_main::refreshHint() {
    str_vernat->setHintShown(settings::Options::read().namesNoFile());
}

Tfrm_main::~Tfrm_main() = default;

void Tfrm_main::connectHandlers() {
    using Handler = void (Tfrm_main::*)();
    const std::pair<QAction*, Handler> items[] = {{N2, &Tfrm_main::N2Click},
                                                  {N3, &Tfrm_main::N3Click},
                                                  {N14, &Tfrm_main::N14Click},
                                                  {N7, &Tfrm_main::N7Click},
                                                  {N9, &Tfrm_main::N9Click},
                                                  {N12, &Tfrm_main::N12Click},
                                                  {N21, &Tfrm_main::N21Click},
                                                  {N26, &Tfrm_main::N26Click},
                                                  {N18, &Tfrm_main::N18Click},
                                                  {N11, &Tfrm_main::N11Click},
                                                  {N23, &Tfrm_main::N23Click},
                                                  {N24, &Tfrm_main::N24Click},
                                                  {N13, &Tfrm_main::N13Click},
                                                  {N4, &Tfrm_main::N4Click},
                                                  {MenuItemShow, &Tfrm_main::MenuItemShowClick},
                                                  {MenuItemExit, &Tfrm_main::MenuItemExitClick}};
    // A hidden or disabled item does nothing, however it was reached: a shortcut,
    // an assistive tool, or a host of the tray's exported menu, which sends
    // events to hidden items too.
    for (const auto& [item, handler] : items)
        ui::connectGuarded(item, &QAction::triggered, this, [this, it = item, h = handler] {
            if (ui::mayRun(it))
                (this->*h)();
        });
    for (const kv::LanguageRow& lang : kv::languages())
        ui::connectGuarded(languageItem(lang.id), &QAction::triggered, this,
                           [this, item = languageItem(lang.id), id = lang.id] {
                               if (ui::mayRun(item))
                                   languageItemClick(id);
                           });
    const std::pair<QToolButton*, Handler> buttons[] = {
        {SpeedButton1, &Tfrm_main::SpeedButton1Click},
        {SpeedButton2, &Tfrm_main::SpeedButton2Click},
        {SpeedButton3, &Tfrm_main::SpeedButton3Click},
        {SpeedButton4, &Tfrm_main::SpeedButton4Click},
        {SpeedButton5, &Tfrm_main::SpeedButton5Click}};
    for (const auto& [button, handler] : buttons)
        ui::connectGuarded(button, &QToolButton::clicked, this, [this, b = button, h = handler] {
            if (b->isVisible() && b->isEnabled())
                (this->*h)();
        });

    connect(str_vernat, &ui::NameValueGrid::selectCell, this, [this](int col, int row) {
        ui::guarded([=, this] { str_vernatSelectCell(col, row); });
    });
    ui::connectGuarded(btn_okpassw, &QPushButton::clicked, this, [this] { btn_okpasswClick(); });
    ui::connectGuarded(ed_passw, &QLineEdit::textChanged, this, [this] { ed_passwChange(); });
    ui::connectGuarded(ed_passw, &QLineEdit::returnPressed, lock_,
                       [this] { lock_->enterPressed(); });
}

// The options, read through the main window's handle.
void Tfrm_main::iniRegistry() {
    options_ = settings::Options::read();
}

std::optional<QString> Tfrm_main::chooseFileToOpen(QWidget* over) {
    if (!dlg_open.execute(over))
        return std::nullopt;
    return dlg_open.fileName;
}

void Tfrm_main::retranslate(kv::Language lang) {
    shown_ = lang;
    kv::applyOwnTexts(this, lang);
    dlg_open.filter = kv::captionText("frm_main", "dlg_open", kv::Prop::Filter, lang);
    dlg_save.filter = kv::captionText("frm_main", "dlg_save", kv::Prop::Filter, lang);
}

// Creation routine: runs once while the window is created. The taskbar style
// and the tray record do not depend on the store, so they are carried out also
// when an earlier step fails: without them a minimise would hide the window
// behind an icon that is never shown.
void Tfrm_main::FormCreate() {
    kv::Steps steps;
    steps.run([this] { readStartSettings(); });
    tray_->setUp([this](int message) { TrayNotify(message); });
    if (kv::Lock::inForce(options_, steps))
        lock_->lockAtCreation();
    steps.throwFirst();
    // The added option is used last: a value of the wrong type, edited in by
    // hand, is reported without cutting the routine's own steps short.
    N26->setChecked(options_.clearClipboard.get());
}

// Steps up to the placement: folders, the sections list and the stored settings.
void Tfrm_main::readStartSettings() {
    const kv::SectionsList sections;
    // A settings file that is no registry file, far too large for one or cut
    // short is kept aside, said once; one cut short is read as far as it is
    // whole.
    if (const auto notice = settings::setAsideDamagedStore())
        ui::errorBox(kv::messageText(*notice, shown_));
    iniRegistry();
    dlg_save.initialDir = QDir::currentPath();
    dlg_open.initialDir = QDir::currentPath();
    sections.createIfMissing();

    if (options_.keyFound.get()) {
        const QString path = options_.filePath.get();
        if (!path.isEmpty()) {
            try {
                list_->loadWhole(path);
            } catch (const std::exception&) {
                ui::messageBox(QStringLiteral(
                    "Невозможно загрузить указанный файл! Проверьте путь и имя файла!"));
            }
        }
        const bool onTop = options_.stayOnTop.get();
        setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
        N18->setChecked(onTop);
        // A value that names no language checks the one the table says.
        const auto lang = kv::languageStoredAs(options_.lang.get());
        languageItem(lang.value_or(kv::kOtherValueLanguage))->setChecked(true);
        if (options_.position.get()) {
            ui::setTop(this, options_.posY.get());
            ui::setLeft(this, options_.posX.get());
            N11->setChecked(true);
        } else {
            ui::placeAtTopRight(this);
            N11->setChecked(false);
        }
    } else {
        // Read again whatever the first run managed to write.
        const auto readAgain = qScopeGuard([this] { iniRegistry(); });
        settings::writeFirstRun();
        ui::placeAtTopRight(this);
    }
}

// A step that fails before the lock step must not leave the list open: the
// locked layout is applied all the same, and the first error is reported after it.
void Tfrm_main::FormActivate() {
    kv::Steps steps;
    steps.run([this] { activationSteps(); });
    if (kv::Lock::inForce(options_, steps))
        lock_->showLocked();
    else if (!steps.failed())
        lock_->showOpen(options_);
    steps.throwFirst();
}

// The language, the list reloaded without empty lines.
void Tfrm_main::activationSteps() {
    options_.keyFound.get(); // a store that could not be read says so first
    // Only a value that names a language checks it, with the locked caption
    // and the button bar's hints in it.
    if (const auto lang = kv::languageStoredAs(options_.lang.get())) {
        languageItem(*lang)->setChecked(true);
        setWindowTitle(kv::captionText("frm_main", nullptr, kv::Prop::LockedTitle, *lang));
        for (QToolButton* b :
             {SpeedButton1, SpeedButton2, SpeedButton3, SpeedButton4, SpeedButton5})
            b->setToolTip(kv::captionText("frm_main", b->objectName().toLatin1().constData(),
                                          kv::Prop::Hint, *lang));
    }
    LangSelect();
    ed_passw->hide();
    tellCutShortWrites();

    if (options_.keyFound.get()) {
        const QString path = options_.filePath.get();
        if (kv::credentials::tidyAndFind(path))
            list_->reloadLines(path);
        else
            list_->followWhenThere(path); // shown once another program makes it
    }
}

// A write in place that a crash cut short is told once, with where the old
// bytes are kept.
void Tfrm_main::tellCutShortWrites() {
    for (const kv::credentials::CutShortWrite& w : kv::credentials::takeCutShortWrites())
        ui::messageBox(kv::messageText(kv::Message::CutShortWrite, {w.file, w.copy}, shown_));
}

void Tfrm_main::closeEvent(QCloseEvent* e) {
    ui::guarded([this] { FormClose(); });
    clipboardWipe.wipeNow(); // a copied cell does not outlive the program
    e->accept();
    QMainWindow::closeEvent(e);
    if (closed)
        closed();
}

void Tfrm_main::FormClose() {
    tray_->removeIcon();
    settings::writeEdges(ui::outerLeft(this), ui::outerTop(this));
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
    list_->loadWhole(path);
    settings::writeAutoLoadPath(path);
    refreshHint();
}

// New: an empty file (an existing one is emptied after the dialog asked).
void Tfrm_main::N3Click() {
    if (!dlg_save.execute(this))
        return;
    const QString path = dlg_save.fileName;
    kv::credentials::makeEmpty(path);
    list_->loadWhole(path);
    settings::writeAutoLoadPath(path);
    refreshHint();
}

void Tfrm_main::N14Click() {
    dialogs.addRecord();
}
// With a modal window open (Add record among them) the program waits for
// it: the item brings it forward instead of opening another one.
void Tfrm_main::N4Click() {
    if (ui::bringModalWindowForward())
        return;
    dialogs.addRecord();
}
void Tfrm_main::N7Click() {
    dialogs.editFile();
}
void Tfrm_main::N12Click() {
    dialogs.chooseAutoLoadFile();
    refreshHint(); // the chooser may have named a file
}
void Tfrm_main::N24Click() {
    dialogs.setPassword();
}
void Tfrm_main::N13Click() {
    dialogs.about();
}

void Tfrm_main::N18Click() {
    ui::setStaysOnTop(this, N18->isChecked());
    settings::writeOption(settings::kStayOnTop, N18->isChecked());
}

// Turned off, a pending clear is dropped: the user asked to keep the clipboard.
void Tfrm_main::N26Click() {
    const bool on = N26->isChecked();
    if (!on)
        clipboardWipe.disarm();
    settings::writeOption(settings::kClearClipboard, on);
}

// What the window shows follows what was stored: a write that fails (the
// settings' lock held by another program) leaves the bar and the mark as they
// were.
void Tfrm_main::N21Click() {
    const bool on = N21->isChecked();
    try {
        settings::writeOption(settings::kButtons, on);
    } catch (...) {
        N21->setChecked(!on);
        throw;
    }
    N21->setIcon(ui::buttonsIcon(on));
    ui::growOuterHeight(this, on ? kButtonBarHeight : -kButtonBarHeight);
}

// The texts switch before the choice is stored: a store that cannot be
// written leaves them switched.
void Tfrm_main::languageItemClick(kv::Language lang) {
    LangSelect();
    settings::writeLang(kv::storedValue(lang));
}

// The language whose item is checked; none, when no item is.
void Tfrm_main::LangSelect() {
    for (const kv::LanguageRow& lang : kv::languages())
        if (languageItem(lang.id)->isChecked()) {
            showLanguage(lang.id);
            return;
        }
}

QAction* Tfrm_main::languageItem(kv::Language lang) const {
    return findChild<QAction*>(QLatin1String(kv::languageRow(lang).menuItem));
}

void Tfrm_main::MenuItemExitClick() {
    tray_->removeIcon();
    close();
}

void Tfrm_main::btn_okpasswClick() {
    ui::guarded([this] { lock_->tryUnlock(options_); });
    LangSelect(); // after every attempt, whether the text verified or not
}
