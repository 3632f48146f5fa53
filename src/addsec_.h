#pragma once
// The Add section window: appends a name to the sections list file and hands it
// to the Add record window's section box.
#include "captions.h"
#include "ui_addsec_.h"

#include <QDialog>
#include <functional>

class QShowEvent;

class Tfrm_addsec : public QDialog, public Ui::Tfrm_addsec {
    Q_OBJECT
public:
    // Owned by the main window, shown below and above the window it opens
    // from (the Add record window).
    Tfrm_addsec(QWidget* owner, QWidget* below);

    void retranslate(kv::Language lang);

    // What the window tells the window set: this name went into the sections list.
    std::function<void(const QString& name)> sectionAdded;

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

    QWidget* below_;
};
