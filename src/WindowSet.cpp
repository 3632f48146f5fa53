#include "WindowSet.h"

#include "MainForm_.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "captions.h"
#include "options_.h"
#include "pass_.h"
#include "platform/gui/WindowFunctions.h"
#include "redactor_.h"
#include "toolkit/Guard.h"
#include "toolkit/QtTranslations.h"
#include "toolkit/SecretAccessibility.h"

#include <QCoreApplication>

namespace kv {

namespace {
void quitApplication() {
    QCoreApplication::quit();
}
void (*endHandler)() = quitApplication;

template <class T> void destroy(T*& w) {
    delete w;
    w = nullptr;
}
} // namespace

void createWindowSet() {
    createMainWindow();
    createDialogs();
}

void createMainWindow() {
    // The windows are laid out in Russian until a language is applied, and so
    // are the boxes that start-up may show before that.
    ui::useQtTranslations(QLocale::Russian);
    ui::setErrorWording(messageText); // the program's own messages follow the language too
    frm_main = new Tfrm_main;
    applyAccessibleNames(Language::Russian);
}

void createDialogs() {
    frm_add = new Tfrm_add;
    frm_options = new Tfrm_options;
    frm_redactor = new Tfrm_redactor;
    frm_about = new Tfrm_about;
    frm_addsec = new Tfrm_addsec;
    frm_setpass = new Tfrm_setpass;
    applyAccessibleNames(Language::Russian);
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
    destroy(frm_setpass);
    destroy(frm_addsec);
    destroy(frm_about);
    destroy(frm_redactor);
    destroy(frm_options);
    destroy(frm_add);
    destroy(frm_main);
}

void windowSetClosed() {
    endHandler();
}
void setEndHandler(void (*handler)()) {
    endHandler = handler ? handler : quitApplication;
}

} // namespace kv
