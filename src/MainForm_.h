#pragma once
// The main window: menus, the list, the button bar, tray record, lock and language.
#include "captions.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/FileWatch.h"
#include "platform/gui/NotifyArea.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "ui_MainForm_.h"

#include <QMainWindow>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QMenu;
class QAction;
namespace kv::ui {
class LatestCheck;
}

class Tfrm_main : public QMainWindow, public Ui::Tfrm_main {
    Q_OBJECT
public:
    explicit Tfrm_main(QWidget* parent = nullptr);
    ~Tfrm_main() override;

    void iniRegistry();
    void LangSelect();

    // The two ways the list is filled from a file.
    void loadListWhole(const QString& path);

    // The Open dialog (its filter, folder and the name last chosen), also for
    // another window: the chosen file, or nothing when the user cancelled.
    std::optional<QString> chooseFileToOpen(QWidget* over);
    void reloadListLines(const QString& path);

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

    QMenu* TrayPopupMenu = nullptr;  // the tray icon's right-click menu
    QAction* N4 = nullptr;           // tray > Add record / Добавить
    QAction* MenuItemShow = nullptr; // tray > Show program / Показать
    QAction* N5 = nullptr;           // tray separator, above Exit
    QAction* MenuItemExit = nullptr; // tray > Exit / Выход

    kv::platform::NotifyIconData IconData;     // the tray icon record
    kv::platform::ClipboardWipe clipboardWipe; // the clear-clipboard option's countdown

    bool activationDone() const { return activated_; }
    // The live check of the password box has not answered the latest text yet.
    bool passwordCheckPending() const;

    // Handlers of the window and the list.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void str_vernatSelectCell(int col, int row); // a click on a cell copies it

    // File / Файл
    void N2Click();  // Open / Открыть, Ctrl+O
    void N3Click();  // New / Новый, Ctrl+N
    void N14Click(); // Add record / Добавить запись, Ctrl+A
    void N7Click();  // Edit file / Редактировать, Ctrl+R
    void N9Click();  // Exit / Выход, Alt+X

    // Options / Настройки
    void N12Click();      // File path / Путь к файлу, Ctrl+F
    void N21Click();      // Buttons / Кнопки, Ctrl+B
    void N26Click();      // Clear clipboard / Очищать буфер обмена, Ctrl+Alt+C
    void N18Click();      // Window position > AlwaysOnTop, Ctrl+Alt+O
    void N11Click();      // Window position > Remember position, Ctrl+Alt+M
    void N23Click();      // Protect > Password on startup, Ctrl+Alt+L
    void N24Click();      // Protect > Set password, Ctrl+Alt+S
    void N20Click();      // Language > Russian, Ctrl+Alt+R
    void English1Click(); // Language > English, Ctrl+Alt+E

    // Help / Справка
    void N13Click(); // About... / О...

    // The tray icon and its menu.
    void TrayNotify(int mouseMessage); // double-click or right press on the icon
    void N4Click();                    // Add record / Добавить
    void MenuItemShowClick();          // Show program / Показать
    void MenuItemExitClick();          // Exit / Выход
    void SysCommandHook();             // minimising hides the window behind the icon

    // The button bar, left to right. The hints of the middle three name
    // another button's command.
    void SpeedButton2Click() { N2Click(); }  // hint "Open file": Open
    void SpeedButton1Click() { N3Click(); }  // hint "Save file": New
    void SpeedButton4Click() { N14Click(); } // hint "Edit file": Add record
    void SpeedButton3Click() { N7Click(); }  // hint "Add record": Edit file
    void SpeedButton5Click() { N9Click(); }  // hint "Exit": Exit

    // The locked layout.
    void ed_passwChange();   // the password box: OK follows the check
    void SecondStartShow();  // a second start of the program asks for the window
    void btn_okpasswClick(); // OK: unlock

protected:
    bool event(QEvent* e) override;
    void showEvent(QShowEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void changeEvent(QEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;

private:
    void connectHandlers();
    void buildTrayMenu();
    void placeButtonBar();
    void readStartSettings();
    void setUpTaskbarAndTray();
    void runActivationOnce();
    void activationSteps();
    bool lockInForce(std::exception_ptr& failure);
    void hideLockedParts(bool hidden);
    void showLockedLayout();
    void showNormalLayout();
    void showFromTray();
    void unlock();
    void forgetTypedPassword();
    void writeLang(const QString& lang);
    void storeBool(const QString& name, bool value, bool canCreate = true);
    void ed_passwReturn();
    void refreshHint();
    void tellCutShortWrites();
    void followFileOnDisk(const QString& path);

    std::unique_ptr<kv::settings::Registry> reg_;
    bool activated_ = false;
    kv::ui::LatestCheck* passwCheck_ = nullptr;
    kv::platform::FileWatch* fileWatch_ = nullptr; // the file the list shows
    kv::Language shown_ = kv::Language::Russian;   // the texts' language, for its messages
};
