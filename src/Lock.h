#pragma once
// The main window's two layouts. Locked (while start-up protection is on) it
// shows only the password box and OK, with the list, the menus, the button bar
// and the tray's add item out of sight and out of reach of assistive tools;
// the live check enables OK while the box holds the master password, and the
// unlock gives the window the open layout with the heights it uses.
#include "base/Steps.h"
#include "settings/Options.h"
#include "ui_MainForm_.h"

#include <QObject>

class QAction;
class QMainWindow;
namespace kv::ui {
class LatestCheck;
}

namespace kv {

class Lock : public QObject {
    Q_OBJECT
public:
    // The window's own controls; trayAdd is the tray menu's Add record item.
    Lock(QMainWindow* window, Ui::Tfrm_main& controls, QAction* trayAdd);

    // Whether the window starts locked. A Lock that cannot be read (another
    // type, edited in by hand, or a store that cannot be read) keeps it locked
    // while a master password is stored: a broken value must never open the
    // list. Its error is kept among the caller's steps.
    static bool inForce(const settings::Options& options, Steps& steps);

    // At creation: the list is out of sight from the start, not only once the
    // window is shown.
    void lockAtCreation();
    void showLocked();
    // The activation's open layout: the button bar and always-on-top as stored.
    void showOpen(const settings::Options& options);

    // The box changed: OK is disabled until the check of the latest text answers.
    void check();
    bool checkPending() const;
    // Enter in the box presses OK while it is enabled.
    void enterPressed();
    // OK: the window opens when the box holds the master password.
    void tryUnlock(const settings::Options& options);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void hideLockedParts(bool hidden);
    void unlock(const settings::Options& options);
    void forgetTypedPassword();

    QMainWindow* window_;
    Ui::Tfrm_main& c_;
    QAction* trayAdd_;
    ui::LatestCheck* check_;
};

} // namespace kv
