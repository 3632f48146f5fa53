#pragma once
// The File editor window: the whole credential file as text, written back on OK.
#include "ui_redactor_.h"

#include <QDialog>
#include <QString>

class QEvent;

class Tfrm_redactor : public QDialog, public Ui::Tfrm_redactor {
    Q_OBJECT
public:
    explicit Tfrm_redactor(QWidget* parent = nullptr);

    // The box's text with CR LF between lines, exactly as OK writes it.
    QString memoText() const;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void mm_redChange();
    void dlg_open_rClick();
    void btn_closeClick();
    void btn_cencelClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void connectHandlers();
    void fitOuterWidth();
    void fitOuterWidthOnceFramed();
    void clearText();
    void loadText(const QString& path);
    void setShaping(bool on);
    void setLeftToRight(bool on);
    void keepLongLinesLaidOut();

    QString filePath_;    // FilePath as last read
    QString loaded_;      // the text as last loaded; the box shows it while unedited
    QString loadFailure_; // the error of this opening's load; empty when it loaded
};

extern Tfrm_redactor* frm_redactor;
