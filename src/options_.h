#pragma once
// The Auto-load file chooser: picks the file that FilePath names from linked
// drive, folder, file and filter lists.
#include "ui_options_.h"

#include <QDialog>
#include <QString>

class Tfrm_options : public QDialog, public Ui::Tfrm_options {
    Q_OBJECT
public:
    explicit Tfrm_options(QWidget* parent = nullptr);

    // For the language switch: the filter box ("filter") takes the filter
    // text; once the texts are in, the value label goes 3 pixels right of the
    // caption label's end.
    Q_INVOKABLE void setFilterText(const QString& control, const QString& filter);
    Q_INVOKABLE void captionsApplied();

    // Handlers.
    void FormCreate();
    void filleDblClick();
    void btn_closeClick();
    void btn_cencelClick();

private:
    void connectHandlers();
    void showAutoloadName(const QString& name);

    QString filePath_; // FilePath as read at creation
};

extern Tfrm_options* frm_options;
