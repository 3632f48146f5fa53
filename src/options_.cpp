#include "options_.h"

Tfrm_options* frm_options = nullptr;

Tfrm_options::Tfrm_options(QWidget* parent) : QDialog(parent) {}
