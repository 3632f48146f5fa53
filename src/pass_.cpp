#include "pass_.h"

#include "MainForm_.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"

Tfrm_setpass* frm_setpass = nullptr;

Tfrm_setpass::Tfrm_setpass(QWidget* parent) : QDialog(parent ? parent : frm_main) {
    setObjectName(QStringLiteral("frm_setpass"));
    setWindowTitle(QStringLiteral("Задать пароль"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    kv::ui::applyFormLook(this);
    kv::ui::setClientSize(this, 178, 98);
}
