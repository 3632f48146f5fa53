#pragma once
// The Set password window: stores a new master password record.
#include "captions.h"
#include "ui_pass_.h"

#include <QDialog>
#include <QPoint>

class Tfrm_setpass : public QDialog, public Ui::Tfrm_setpass {
    Q_OBJECT
public:
    // Owned by the main window, and centred over it.
    explicit Tfrm_setpass(QWidget* owner);

    void retranslate(kv::Language lang);

    // Handlers.
    void FormActivate();
    void ed_passChange();
    void chb_showpassClick();
    void btn_closeClick();
    void btn_cancelClick();

private:
    void connectHandlers();
    QPoint centredOverMain() const;

    const QWidget* owner_;
};
