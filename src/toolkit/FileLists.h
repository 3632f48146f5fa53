#pragma once
// The linked file-system lists: a drive box, a folder list, a file list and a
// filter box. Choosing a drive moves the folder list to that drive's current
// folder, opening a folder moves the file list into it, choosing a filter entry
// sets the file list's mask. Each of these refills the file list and clears its
// selection.
#include <QComboBox>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QListWidget>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

class QKeyEvent;
class QMouseEvent;
class QShowEvent;

namespace kv::ui {

class DirectoryListBox;

// A file list's mask: patterns separated by ";", each turned into a regular
// expression once, matched without regard to case. "*.*" and "*" match every name.
class FileMask {
public:
    explicit FileMask(const QString& mask);
    bool matches(const QString& name) const;

private:
    QList<QRegularExpression> patterns_;
    bool all_ = false;
};

// The ordinary files of one folder that match the mask, sorted by name, at most
// one selected. "*.*" matches every file; several patterns are separated by ";".
class FileListBox : public QListWidget {
    Q_OBJECT
public:
    explicit FileListBox(QWidget* parent = nullptr);

    QString directory() const { return dir_; }
    // Refills when the folder is another one.
    void setDirectory(const QString& folder);
    QString mask() const { return mask_; }
    // Always refills: the selection is gone afterwards.
    void setMask(const QString& mask);
    // Reads the folder again; nothing is selected afterwards. A hidden list
    // reads it when it is shown or first asked for its selection.
    void refill();
    void setItemHeight(int height);
    // The folder list that ApplyFilePath moves (without one the list moves itself).
    void setDirList(DirectoryListBox* dirList) { dirList_ = dirList; }

    // The selected file's name; empty with no selection.
    QString fileName() const;
    // Folder and selected name joined by one "/"; empty with no selection.
    QString GetFilePath() const;
    // Nothing when the path is empty or already the selected one. An existing
    // file: the lists move to its folder and the file is selected (name matched
    // without regard to case). A missing file: nothing moves, nothing is selected.
    void ApplyFilePath(const QString& path);

signals:
    // A double-click anywhere in the list, on a file or not.
    void dblClick();

protected:
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void listFolder();
    void listIfStale() const;
    void selectName(const QString& name);
    void dropSelection();
    // The selected path without reading a folder that waits to be listed.
    QString chosenPath() const;

    QString dir_;
    QString mask_ = QStringLiteral("*.*");
    DirectoryListBox* dirList_ = nullptr;
    bool stale_ = false;  // the rows wait for the list to be shown
    QString pendingName_; // selected once the rows are there
};

// The current folder with the folders above it and its subfolders; a
// double-click or Enter opens the folder under the cursor.
class DirectoryListBox : public QListWidget {
    Q_OBJECT
public:
    explicit DirectoryListBox(QWidget* parent = nullptr);

    QString directory() const { return dir_; }
    // Shows the folder (the nearest existing one above it when it is gone).
    void setDirectory(const QString& folder);
    void setFileList(FileListBox* fileList);
    void setItemHeight(int height);
    // The folder a row stands for.
    static QString itemPath(const QListWidgetItem* item);

signals:
    void directoryChanged(const QString& folder);

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void showEvent(QShowEvent* e) override;

private:
    void rebuild();
    void addRow(const QString& path, const QString& text, int depth, bool open);
    void openItem(QListWidgetItem* item);

    QString dir_;
    FileListBox* fileList_ = nullptr;
    QIcon openIcon_, closedIcon_;
    bool stale_ = false; // the rows wait for the list to be shown
};

// The drives: "/" and the mounted volumes. Shows the volume of the folder
// list's folder; choosing another moves the folder list to the folder last
// shown on that volume (its root at first).
class DriveComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit DriveComboBox(QWidget* parent = nullptr);

    // The root of the chosen volume.
    QString drive() const;
    void setDirList(DirectoryListBox* dirList);
    // Moves the folder list as a choice of the user does.
    void setDrive(const QString& root);
    // The listed volume that holds this path.
    QString driveOf(const QString& path) const;

protected:
    void showEvent(QShowEvent* e) override;

private:
    void listIfStale() const;
    void fillDrives();
    void showDriveOf(const QString& folder);

    DirectoryListBox* dirList_ = nullptr;
    QHash<QString, QString> lastFolder_; // volume root -> folder last shown there
    bool listed_ = false;                // the volumes are read when first needed
    QStringList shownBefore_;            // folders shown before that, in order
};

// Entries from a filter text "description|pattern|description|pattern"; the
// chosen entry's pattern is the file list's mask.
class FilterComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit FilterComboBox(QWidget* parent = nullptr);

    QString filter() const { return filter_; }
    // A new text keeps the chosen entry when it still exists (the language
    // switch changes only the descriptions); the mask follows the entry.
    void setFilter(const QString& filter);
    QString mask() const;
    void setFileList(FileListBox* fileList);

private:
    void applyMask();

    QString filter_;
    QStringList patterns_;
    FileListBox* fileList_ = nullptr;
};

} // namespace kv::ui
