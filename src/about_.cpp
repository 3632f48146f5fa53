#include "about_.h"

#include "MainForm_.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/Placement.h"

#include <QPushButton>

Tfrm_about* frm_about = nullptr;

Tfrm_about::Tfrm_about(QWidget* parent) : QDialog(parent ? parent : frm_main) {
    setObjectName(QStringLiteral("frm_about"));
    setWindowTitle(QStringLiteral("О..."));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    kv::ui::applyFormLook(this);
    kv::ui::setClientSize(this, 355, 128);
    btn_close = new QPushButton(QStringLiteral("OK"), this);
    btn_close->setObjectName(QStringLiteral("btn_close"));
    btn_close->setGeometry(264, 92, 75, 25);
    kv::ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    kv::ui::guarded([this] { FormCreate(); });
}

void Tfrm_about::FormCreate() {
    kv::ui::placeAtTopRight(this);
}

void Tfrm_about::btn_closeClick() {
    close();
}
