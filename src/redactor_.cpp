#include "redactor_.h"

Tfrm_redactor* frm_redactor = nullptr;

Tfrm_redactor::Tfrm_redactor(QWidget* parent) : QDialog(parent) {}
