#pragma once
#include <QDialog>

class Tfrm_redactor : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_redactor(QWidget* parent = nullptr);
};

extern Tfrm_redactor* frm_redactor;
