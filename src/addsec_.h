#pragma once
// The Add section window: appends a name to the sections list file and hands it
// to the Add record window's section box.
#include "ui_addsec_.h"

#include <QDialog>

class QShowEvent;

class Tfrm_addsec : public QDialog, public Ui::Tfrm_addsec {
    Q_OBJECT
public:
    explicit Tfrm_addsec(QWidget* parent = nullptr);

    // Handlers.
    void FormCreate();
    void ed_addsecChange();
    void btn_addcloseClick();
    void btn_cencelClick();

protected:
    void showEvent(QShowEvent* e) override;

private:
    void connectHandlers();
    void keepAboveTheAddRecordWindow();
};

extern Tfrm_addsec* frm_addsec;
