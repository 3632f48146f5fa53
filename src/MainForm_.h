#pragma once
// The main window: menus, the list, the button bar, tray record, lock and language.
#include "platform/gui/NotifyArea.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "ui_MainForm_.h"

#include <QMainWindow>
#include <memory>

class QMenu;
class QAction;

class Tfrm_main : public QMainWindow, public Ui::Tfrm_main {
    Q_OBJECT
public:
    explicit Tfrm_main(QWidget* parent = nullptr);
    ~Tfrm_main() override;

    void iniRegistry();
    void LangSelect();

    // The two ways the list is filled from a file.
    void loadListWhole(const QString& path);
    void reloadListLines(const QString& path);

    kv::ui::FileDialog dlg_open{kv::ui::FileDialog::Kind::Open};
    kv::ui::FileDialog dlg_save{kv::ui::FileDialog::Kind::Save};
    QAction* N6 = nullptr; // separators of the File and protection menus
    QAction* N8 = nullptr;
    QAction* N25 = nullptr;
    QMenu* TrayPopupMenu = nullptr;
    QAction* MenuItemShow = nullptr;
    QAction* MenuItemExit = nullptr;
    QAction* N5 = nullptr;
    QAction* N4 = nullptr;
    kv::platform::NotifyIconData IconData;

    bool activationDone() const { return activated_; }

    // Handlers.
    void FormCreate();
    void FormActivate();
    void FormClose();
    void str_vernatSelectCell(int col, int row);
    void N2Click();
    void N3Click();
    void N9Click();
    void N14Click();
    void N7Click();
    void N12Click();
    void N13Click();
    void N18Click();
    void N11Click();
    void N21Click();
    void N23Click();
    void N24Click();
    void N20Click();
    void English1Click();
    void N4Click();
    void MenuItemShowClick();
    void MenuItemExitClick();
    void SpeedButton1Click() { N3Click(); }
    void SpeedButton2Click() { N2Click(); }
    void SpeedButton3Click() { N7Click(); }
    void SpeedButton4Click() { N14Click(); }
    void SpeedButton5Click() { N9Click(); }
    void TrayNotify(int mouseMessage);
    void SysCommandHook();
    void btn_okpasswClick();
    void ed_passwChange();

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
    void runActivationOnce();
    void showFromTray();
    void unlock();
    void writeLang(const QString& lang);
    void storeBool(const QString& name, bool value, bool canCreate = true);

    std::unique_ptr<kv::settings::Registry> reg_;
    QString windowsDir_;
    bool activated_ = false;
};

extern Tfrm_main* frm_main;
