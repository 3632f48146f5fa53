#pragma once
// The Set password window: stores a new master password record.
#include "ui_pass_.h"

#include <QDialog>
#include <QPoint>

class Tfrm_setpass : public QDialog, public Ui::Tfrm_setpass {
    Q_OBJECT
public:
    explicit Tfrm_setpass(QWidget* parent = nullptr);

    // Handlers.
    void FormActivate();
    void ed_passChange();
    void chb_showpassClick();
    void btn_closeClick();
    void btn_cancelClick();

private:
    void connectHandlers();
    QPoint centredOverMain() const;
};

extern Tfrm_setpass* frm_setpass;
