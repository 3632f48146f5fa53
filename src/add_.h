#pragma once
// The Add record window: one record into a chosen section of the credential file.
#include "core/SectionsList.h"
#include "ui_add_.h"

#include <QDialog>
#include <QString>
#include <QStringList>
#include <optional>

class Tfrm_add : public QDialog, public Ui::Tfrm_add {
    Q_OBJECT
public:
    explicit Tfrm_add(QWidget* parent = nullptr);

    // A name just added to the sections list: the section box's entries are
    // read again and its edit field shows the name.
    void sectionAdded(const QString& name);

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

    QString filePath_;                         // FilePath as last read
    std::optional<kv::SectionsList> sections_; // found once at creation
};

extern Tfrm_add* frm_add;
