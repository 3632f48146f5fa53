#pragma once
// The main window: the menus, the list, the button bar and the language. Its
// locked layout (Lock), its tray icon (Tray), the file its list shows
// (CredentialList) and its options (settings/Options) are units of their own.
#include "Lock.h"
#include "Tray.h"
#include "captions.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/NotifyArea.h"
#include "settings/Options.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Form.h"
#include "ui_MainForm_.h"

#include <QMainWindow>
#include <functional>
#include <optional>

class QMenu;
class QAction;
namespace kv {
class CredentialList;
}

class Tfrm_main : public QMainWindow, public Ui::Tfrm_main {
    Q_OBJECT
public:
    explicit Tfrm_main(QWidget* parent = nullptr);
    ~Tfrm_main() override;

    void iniRegistry(); // reads the options
    void LangSelect();

    // The list and the file it shows.
    kv::CredentialList& list() { return *list_; }

    // The Open dialog (its filter, folder and the name last chosen), also for
    // another window: the chosen file, or nothing when the user cancelled.
    std::optional<QString> chooseFileToOpen(QWidget* over);

    // The window's own rows of the caption tables, its two filters too.
    void retranslate(kv::Language lang);

    // What the window set hands the window: each opens one of the other
    // windows and returns once it has closed.
    struct Dialogs {
        std::function<void()> addRecord, editFile, chooseAutoLoadFile, setPassword, about;
    };
    Dialogs dialogs;
    // Writes one language into every window.
    std::function<void(kv::Language)> showLanguage;
    // The window has closed: the program ends.
    std::function<void()> closed;

    // The menus and most controls come from MainForm_.ui, whose comments name
    // each one. Captions here are English / Russian.
    kv::ui::FileDialog dlg_open{kv::ui::FileDialog::Kind::Open}; // File > Open
    kv::ui::FileDialog dlg_save{kv::ui::FileDialog::Kind::Save}; // File > New

    QAction* N6 = nullptr;  // separator in File, above Edit file
    QAction* N8 = nullptr;  // separator in File, above Exit
    QAction* N25 = nullptr; // separator in Options > Protect, above Set password

    // The tray icon's right-click menu.
    QMenu* TrayPopupMenu = nullptr;
    QAction* N4 = nullptr;           // tray > Add record / Добавить
    QAction* MenuItemShow = nullptr; // tray > Show program / Показать
    QAction* N5 = nullptr;           // tray separator, above Exit
    QAction* MenuItemExit = nullptr; // tray > Exit / Выход

    kv::platform::NotifyIconData IconData;     // the tray icon record
    kv::platform::ClipboardWipe clipboardWipe; // the clear-clipboard option's countdown

    bool activationDone() const { return activation_->done(); }
    // The live check of the password box has not answered the latest text yet.
    bool passwordCheckPending() const { return lock_->checkPending(); }

    // Handlers of the window and the list.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void str_vernatSelectCell(int col, int row); // a click on a cell copies it

    // File / Файл
    void N2Click();             // Open / Открыть, Ctrl+O
    void N3Click();             // New / Новый, Ctrl+N
    void N14Click();            // Add record / Добавить запись, Ctrl+A
    void N7Click();             // Edit file / Редактировать, Ctrl+R
    void N9Click() { close(); } // Exit / Выход, Alt+X

    // Options / Настройки
    void N12Click(); // File path / Путь к файлу, Ctrl+F
    void N21Click(); // Buttons / Кнопки, Ctrl+B
    void N26Click(); // Clear clipboard / Очищать буфер обмена, Ctrl+Alt+C
    void N18Click(); // Window position > AlwaysOnTop, Ctrl+Alt+O
    // Window position > Remember position, Ctrl+Alt+M
    void N11Click() { kv::settings::writeOption(kv::settings::kPosition, N11->isChecked()); }
    // Protect > Password on startup, Ctrl+Alt+L
    void N23Click() { kv::settings::writeLockOption(N23->isChecked()); }
    void N24Click(); // Protect > Set password, Ctrl+Alt+S
    // Language > one radio item a language (N20 Russian, Ctrl+Alt+R;
    // English1 English, Ctrl+Alt+E), made from the language table.
    void languageItemClick(kv::Language lang);
    QAction* languageItem(kv::Language lang) const;
    QAction* N20 = nullptr;
    QAction* English1 = nullptr;

    // Help / Справка
    void N13Click(); // About... / О...

    // The tray icon and its menu.
    // A double-click or a right press on the icon.
    void TrayNotify(int mouseMessage) { tray_->mouseMessage(mouseMessage); }
    void N4Click();                                   // Add record / Добавить
    void MenuItemShowClick() { tray_->showWindow(); } // Show program / Показать
    void MenuItemExitClick();                         // Exit / Выход
    void SysCommandHook() { tray_->hideWindow(); }    // minimising hides the window behind the icon
    // A second start of the program asks for the window; the lock stays as it is.
    void SecondStartShow() { tray_->bringForward(); }

    // The button bar, left to right. The hints of the middle three name
    // another button's command.
    void SpeedButton2Click() { N2Click(); }  // hint "Open file": Open
    void SpeedButton1Click() { N3Click(); }  // hint "Save file": New
    void SpeedButton4Click() { N14Click(); } // hint "Edit file": Add record
    void SpeedButton3Click() { N7Click(); }  // hint "Add record": Edit file
    void SpeedButton5Click() { N9Click(); }  // hint "Exit": Exit

    // The locked layout.
    void ed_passwChange() { lock_->check(); } // the password box: OK follows the check
    void btn_okpasswClick();                  // OK: unlock

protected:
    void closeEvent(QCloseEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void connectHandlers();
    void placeButtonBar();
    void readStartSettings();
    void activationSteps();
    void refreshHint();
    void tellCutShortWrites();

    kv::settings::Options options_; // as read at start, and again after a first run
    kv::Tray* tray_ = nullptr;
    kv::Lock* lock_ = nullptr;
    kv::CredentialList* list_ = nullptr; // the file the list shows
    kv::ui::FirstActivation* activation_ = nullptr;
    kv::Language shown_ = kv::kFirstLanguage; // the texts' language, for its messages
};
