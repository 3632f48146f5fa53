#pragma once
// The Set password window.
#include <QDialog>

class Tfrm_setpass : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_setpass(QWidget* parent = nullptr);
};

extern Tfrm_setpass* frm_setpass;
