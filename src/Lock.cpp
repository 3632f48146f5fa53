#include "Lock.h"

#include "core/PasswordRecord.h"
#include "toolkit/Geometry.h"
#include "toolkit/ImageList.h"
#include "toolkit/LatestCheck.h"
#include "toolkit/SecretBox.h"

#include <QKeyEvent>
#include <QMainWindow>
#include <QSignalBlocker>

#include <memory>

namespace kv {

namespace {
constexpr int kButtonBarHeight = 28;    // the Buttons option adds this to the outer height
constexpr int kLockedClientHeight = 20; // the locked layout at creation
// The unlock's own heights: 258 more with the bar, else a client height of 248.
constexpr int kUnlockButtonBarGrowth = 258;
constexpr int kUnlockClientHeight = 248;
const QString kOpenTitle = QStringLiteral("Korvalind");
} // namespace

Lock::Lock(QMainWindow* window, Ui::Tfrm_main& controls, QAction* trayAdd)
    : QObject(window), window_(window), c_(controls), trayAdd_(trayAdd),
      check_(new ui::LatestCheck(this)) {
    connect(check_, &ui::LatestCheck::answered, c_.btn_okpassw, &QPushButton::setEnabled);
    c_.ed_passw->installEventFilter(this);
}

// A key held with Alt or the logo key is a command (the shortcut of a menu
// hidden while locked, Alt+X among them), never a character of the password:
// typed into the box it would make the right password fail. AltGr, which
// types characters on many layouts, is no Alt here.
bool Lock::eventFilter(QObject* watched, QEvent* e) {
    if (watched != c_.ed_passw || e->type() != QEvent::KeyPress)
        return false;
    const auto* key = static_cast<const QKeyEvent*>(e);
    return (key->modifiers() & (Qt::AltModifier | Qt::MetaModifier)) && !key->text().isEmpty() &&
           key->text().front().isPrint();
}

bool Lock::inForce(const settings::Options& options, Steps& steps) {
    return steps.value([&] { return options.keyFound.get() && options.lock.get(); },
                       [] { return passwordRecordStored(); });
}

void Lock::lockAtCreation() {
    ui::setClientHeight(window_, kLockedClientHeight);
    c_.str_vernat->hide();
}

// The list, the three menus, the button bar and the tray's add item.
void Lock::hideLockedParts(bool hidden) {
    c_.str_vernat->setHidden(hidden);
    for (QMenu* m : {c_.N1, c_.N16, c_.N10})
        m->menuAction()->setVisible(!hidden);
    for (QToolButton* b :
         {c_.SpeedButton1, c_.SpeedButton2, c_.SpeedButton3, c_.SpeedButton4, c_.SpeedButton5})
        b->setHidden(hidden);
    trayAdd_->setVisible(!hidden);
}

void Lock::showLocked() {
    c_.N23->setChecked(true);
    hideLockedParts(true);
    c_.ed_passw->show();
    c_.btn_okpassw->show();
    c_.lb_passw->show();
    c_.ed_passw->setFocus();
}

void Lock::showOpen(const settings::Options& options) {
    window_->setWindowTitle(kOpenTitle);
    hideLockedParts(false); // hidden at creation when the lock was on then
    const bool buttons = options.buttons.get();
    c_.N21->setChecked(buttons);
    if (buttons)
        ui::growOuterHeight(window_, kButtonBarHeight);
    c_.N21->setIcon(ui::buttonsIcon(buttons));
    c_.N18->setChecked(options.stayOnTop.get());
}

// The live check: OK is enabled only while the box holds the master password.
// The digest test takes tens of milliseconds, so the check (which reads the
// record afresh) runs off the GUI thread and the box shows each key at once;
// OK stays disabled until the latest text is answered. A record that cannot
// be read verifies nothing.
void Lock::check() {
    c_.btn_okpassw->setEnabled(false);
    // The check may wait behind another: the text waits in a copy that is
    // wiped once the check has run or been dropped.
    auto typed = std::make_shared<const TypedPassword>(c_.ed_passw->text());
    check_->request([typed] { return passwordMatches(typed->text()); });
}

bool Lock::checkPending() const {
    return check_->pending();
}

// OK is the window's default button. Enter that comes before the live check
// has answered gets the answer at once, as it would have had it with a check
// that kept the keys waiting.
void Lock::enterPressed() {
    if (!c_.btn_okpassw->isVisible())
        return;
    if (check_->pending()) {
        check_->cancel();
        c_.btn_okpassw->setEnabled(passwordMatches(c_.ed_passw->text()));
    }
    if (c_.btn_okpassw->isEnabled())
        c_.btn_okpassw->click();
}

void Lock::tryUnlock(const settings::Options& options) {
    if (passwordMatches(c_.ed_passw->text()))
        unlock(options);
}

// From the locked layout to the open one, with the heights the unlock uses.
void Lock::unlock(const settings::Options& options) {
    hideLockedParts(false);
    c_.ed_passw->hide();
    c_.btn_okpassw->hide(); // the label stays; the list covers it
    forgetTypedPassword();
    c_.str_vernat->raise();
    options.keyFound.get(); // a store that could not be read says so here
    window_->setWindowTitle(kOpenTitle);
    const bool buttons = options.buttons.get();
    c_.N21->setChecked(buttons);
    // A Lock that cannot be read (the window was kept locked for it) leaves
    // the mark as it is; the window still gets its unlocked height.
    Steps steps;
    steps.run([&] { c_.N23->setChecked(options.lock.get()); });
    if (buttons)
        ui::growOuterHeight(window_, kUnlockButtonBarGrowth);
    else
        ui::setClientHeight(window_, kUnlockClientHeight);
    c_.N21->setIcon(ui::buttonsIcon(buttons));
    steps.throwFirst();
}

// The master password must not stay in the hidden box for the rest of the run.
// No check runs, the window is open.
void Lock::forgetTypedPassword() {
    const QSignalBlocker quiet(c_.ed_passw);
    ui::wipeTypedText(c_.ed_passw);
}

} // namespace kv
