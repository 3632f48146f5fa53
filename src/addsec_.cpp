#include "addsec_.h"

Tfrm_addsec* frm_addsec = nullptr;

Tfrm_addsec::Tfrm_addsec(QWidget* parent) : QDialog(parent) {}
