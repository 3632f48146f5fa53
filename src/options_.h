#pragma once
// The Auto-load file chooser: picks the file that FilePath names from linked
// drive, folder, file and filter lists.
#include "captions.h"
#include "ui_options_.h"

#include <QDialog>
#include <QString>
#include <functional>

class Tfrm_options : public QDialog, public Ui::Tfrm_options {
    Q_OBJECT
public:
    explicit Tfrm_options(QWidget* owner);

    // The window's own rows of the caption tables, the filter box's too; once
    // the texts are in, the value label goes 3 pixels right of the caption
    // label's end.
    void retranslate(kv::Language lang);

    // What the window tells the window set: the list is to show this file.
    std::function<void(const QString& path)> showFile;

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
