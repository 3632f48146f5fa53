#include "WindowSet.h"

#include "MainForm_.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "options_.h"
#include "pass_.h"
#include "redactor_.h"

#include <QCoreApplication>

namespace kv {

namespace {
void quitApplication() { QCoreApplication::quit(); }
void (*endHandler)() = quitApplication;

template <class T> void destroy(T*& w) {
    delete w;
    w = nullptr;
}
} // namespace

void createWindowSet() {
    frm_main = new Tfrm_main;
    frm_add = new Tfrm_add;
    frm_options = new Tfrm_options;
    frm_redactor = new Tfrm_redactor;
    frm_about = new Tfrm_about;
    frm_addsec = new Tfrm_addsec;
    frm_setpass = new Tfrm_setpass;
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

void windowSetClosed() { endHandler(); }
void setEndHandler(void (*handler)()) { endHandler = handler ? handler : quitApplication; }

} // namespace kv
