#include "WindowSet.h"

#include "CredentialList.h"
#include "MainForm_.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "captions.h"
#include "options_.h"
#include "pass_.h"
#include "platform/LockWait.h"
#include "platform/gui/WindowFunctions.h"
#include "redactor_.h"
#include "toolkit/AccessibleReach.h"
#include "toolkit/Guard.h"
#include "toolkit/ItemViewAccessible.h"
#include "toolkit/ModalInSight.h"
#include "toolkit/QtTranslations.h"
#include "toolkit/SecretAccessibility.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

Tfrm_main* frm_main = nullptr;
Tfrm_add* frm_add = nullptr;
Tfrm_options* frm_options = nullptr;
Tfrm_redactor* frm_redactor = nullptr;
Tfrm_about* frm_about = nullptr;
Tfrm_addsec* frm_addsec = nullptr;
Tfrm_setpass* frm_setpass = nullptr;

namespace kv {

namespace {

// The language the windows' texts are in; they are laid out in the first one.
Language g_shown = kFirstLanguage;

QString wordedInTheShownLanguage(const Error& e) {
    return messageText(e, g_shown);
}

// Qt's own dialogs and buttons speak the same language as the windows, and
// so do the program's own messages.
void showLanguage(Language lang) {
    g_shown = lang;
    ui::useQtTranslations(languageRow(lang).locale);
    frm_main->retranslate(lang);
    frm_add->retranslate(lang);
    frm_options->retranslate(lang);
    frm_redactor->retranslate(lang);
    frm_about->retranslate(lang);
    frm_addsec->retranslate(lang);
    frm_setpass->retranslate(lang);
}

// What each window says it needs from the others goes to the window that does it.
void wire() {
    frm_main->dialogs = {.addRecord = [] { frm_add->exec(); },
                         .editFile = [] { frm_redactor->exec(); },
                         .chooseAutoLoadFile = [] { frm_options->exec(); },
                         .setPassword = [] { frm_setpass->exec(); },
                         .about = [] { frm_about->exec(); }};
    frm_main->showLanguage = showLanguage;
    frm_main->closed = [] { QCoreApplication::quit(); };
    const auto showInTheList = [](const QString& path) { frm_main->list().loadWhole(path); };
    frm_add->fileChanged = showInTheList;
    frm_add->addSection = [] { frm_addsec->exec(); };
    frm_addsec->sectionAdded = [](const QString& name) { frm_add->sectionAdded(name); };
    frm_options->showFile = showInTheList;
    frm_redactor->fileChanged = showInTheList;
    frm_redactor->chooseFile = [](QWidget* over) { return frm_main->chooseFileToOpen(over); };
}

template <class T> void destroy(T*& w) {
    delete w;
    w = nullptr;
}
} // namespace

namespace {
// A writer that waits for another's lock (up to a few seconds) keeps the
// windows painting meanwhile; keys and clicks wait until it is done, so no
// command starts inside another.
void paintWhileWritersWait() {
    platform::setLockWaitStep([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
}
} // namespace

void createWindowSet() {
    paintWhileWritersWait();
    createMainWindow();
    createDialogs();
}

void createMainWindow() {
    // The windows are laid out in the first language until a language is
    // applied, and so are the boxes that start-up may show before that.
    g_shown = kFirstLanguage;
    ui::useQtTranslations(languageRow(kFirstLanguage).locale);
    ui::setErrorWording(wordedInTheShownLanguage);
    ui::keepModalWindowsInSight();
    ui::keepHiddenOutOfReach();
    ui::answerForItemViews();
    frm_main = new Tfrm_main;
}

void createDialogs() {
    frm_add = new Tfrm_add(frm_main);
    frm_options = new Tfrm_options(frm_main);
    frm_redactor = new Tfrm_redactor(frm_main);
    frm_about = new Tfrm_about(frm_main);
    frm_addsec = new Tfrm_addsec(frm_main, frm_add);
    frm_setpass = new Tfrm_setpass(frm_main);
    wire();
    // The dialogs belong to the program like the main window: no taskbar button.
    // The Add record window has no owner and keeps its own.
    for (QWidget* w : std::initializer_list<QWidget*>{frm_options, frm_redactor, frm_about,
                                                      frm_addsec, frm_setpass})
        platform::setNoTaskbarButton(w);
    // A closed dialog keeps its boxes (the Add record window its last password)
    // until it opens again; assistive tools reach them only while it is shown.
    for (QWidget* w : std::initializer_list<QWidget*>{frm_add, frm_options, frm_redactor, frm_about,
                                                      frm_addsec, frm_setpass})
        ui::reachShownChildrenOnly(w);
}

void destroyWindowSet() {
    platform::setLockWaitStep({});
    destroy(frm_setpass);
    destroy(frm_addsec);
    destroy(frm_about);
    destroy(frm_redactor);
    destroy(frm_options);
    destroy(frm_add);
    destroy(frm_main);
}

} // namespace kv
