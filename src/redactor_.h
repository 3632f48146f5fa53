#pragma once
// The File editor window: the whole credential file as text, written back on OK.
#include "platform/HeapReuse.h"
#include "ui_redactor_.h"

#include <QDialog>
#include <QString>
#include <optional>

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
    // While the box holds a long line, which it lays out whole at every key.
    std::optional<kv::platform::KeepFreedBlocks> keepBlocks_;
};

extern Tfrm_redactor* frm_redactor;

namespace kv {

// The most text the box takes: 128 Mi UTF-16 units, 256 MiB of decoded text,
// from a file of at most 128 MiB.
inline constexpr qsizetype kMemoCapacity = qsizetype(128) * 1024 * 1024;
// Test seam: a smaller capacity (0 restores kMemoCapacity).
void setMemoCapacityForTests(qsizetype units);

} // namespace kv
