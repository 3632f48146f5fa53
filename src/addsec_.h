#pragma once
#include <QDialog>

class Tfrm_addsec : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_addsec(QWidget* parent = nullptr);
};

extern Tfrm_addsec* frm_addsec;
