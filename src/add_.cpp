#include "add_.h"

Tfrm_add* frm_add = nullptr;

Tfrm_add::Tfrm_add(QWidget* parent) : QDialog(parent) {}
