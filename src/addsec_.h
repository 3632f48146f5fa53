#pragma once
// The Add section window: appends a name to the sections list file and hands it
// to the Add record window's section box.
#include "ui_addsec_.h"

#include <QDialog>

class QKeyEvent;

class Tfrm_addsec : public QDialog, public Ui::Tfrm_addsec {
    Q_OBJECT
public:
    explicit Tfrm_addsec(QWidget* parent = nullptr);
    void setVisible(bool visible) override;

    // Handlers.
    void FormCreate();
    void ed_addsecChange();
    void btn_addcloseClick();
    void btn_cencelClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    void connectHandlers();
    void keepAboveTheAddRecordWindow();

    int addFrameAtCreate_ = 0; // the Add record window's frame height then (0 before it was shown)
    bool placedWithFrame_ = false;
};

extern Tfrm_addsec* frm_addsec;
