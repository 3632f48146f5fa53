#pragma once
#include <QDialog>

class Tfrm_add : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_add(QWidget* parent = nullptr);
};

extern Tfrm_add* frm_add;
