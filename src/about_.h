#pragma once
// The About window.
#include <QDialog>

class QPushButton;

class Tfrm_about : public QDialog {
    Q_OBJECT
public:
    explicit Tfrm_about(QWidget* parent = nullptr);
    void FormCreate();
    void btn_closeClick();

    QPushButton* btn_close = nullptr;
};

extern Tfrm_about* frm_about;
