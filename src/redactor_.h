#pragma once
// The File editor window: the whole credential file as text, written back on OK.
#include "captions.h"
#include "core/CredentialFile.h"
#include "platform/HeapReuse.h"
#include "ui_redactor_.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class QEvent;

class Tfrm_redactor : public QDialog, public Ui::Tfrm_redactor {
    Q_OBJECT
public:
    // Owned by the main window, and as wide as it.
    explicit Tfrm_redactor(QWidget* owner);

    // The box's text with CR LF between lines, exactly as OK writes it.
    QString memoText() const;
    void retranslate(kv::Language lang);

    // What the window set hands the window: the program's Open dialog over
    // this window (nothing when cancelled), and where it tells that the file
    // was written.
    std::function<std::optional<QString>(QWidget* over)> chooseFile;
    std::function<void(const QString& path)> fileChanged;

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
    void showText(const QString& text);
    bool replaceAfterAChangeMeanwhile();
    void stampUnread();
    void setShaping(bool on);
    void setLeftToRight(bool on);
    void keepLongLinesLaidOut();

    QString filePath_;    // FilePath as last read
    QString loaded_;      // the text as last loaded; the box shows it while unedited
    QString loadFailure_; // the error of this opening's load; empty when it loaded
    // The credential file as this opening read it: another program's change
    // since then is not replaced unasked.
    QString readPath_;
    kv::credentials::FileStamp readStamp_;
    kv::Language lang_ = kv::Language::Russian;
    // While the box holds a long line, which it lays out whole at every key.
    std::optional<kv::platform::KeepFreedBlocks> keepBlocks_;
    QWidget* owner_;
};
