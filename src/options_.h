#pragma once
#include <QDialog>

class Tfrm_options : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_options(QWidget* parent = nullptr);
};

extern Tfrm_options* frm_options;
