#pragma once
// The Add record window: one record into a chosen section of the credential file.
#include "captions.h"
#include "core/SectionsList.h"
#include "ui_add_.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class Tfrm_add : public QDialog, public Ui::Tfrm_add {
    Q_OBJECT
public:
    // No owner: the window is placed at the corner the anchor (the main
    // window) was designed at.
    explicit Tfrm_add(const QWidget* anchor);

    // A name just added to the sections list: the section box's entries are
    // read again and its edit field shows the name.
    void sectionAdded(const QString& name);
    void retranslate(kv::Language lang);

    // What the window tells the window set: a record went into this file, and
    // the user asked for the Add section window (it returns once that closed).
    std::function<void(const QString& path)> fileChanged;
    std::function<void()> addSection;

    // Handlers.
    void FormCreate();
    void FormActivate();
    void ed_nameChange();
    void btn_closeClick();
    void btn_recClick();
    void btn_cencelClick();
    void btn_addsecClick();

private:
    void connectHandlers();
    // Refills the section box's entries from the sections list file when it
    // exists; the text in the box's edit field stays.
    void loadSectionEntries();
    void writeRecord();

    const QWidget* anchor_;
    QString filePath_;                         // FilePath as last read
    std::optional<kv::SectionsList> sections_; // found once at creation
};
