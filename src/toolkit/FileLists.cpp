#include "toolkit/FileLists.h"

#include "platform/NativePath.h"
#include "toolkit/Filter.h"

#include <QDir>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QRegularExpression>
#include <QShowEvent>
#include <QStorageInfo>
#include <QStyle>
#include <QStyledItemDelegate>
#include <algorithm>
#include <utility>

namespace kv::ui {

namespace {

constexpr int kPathRole = Qt::UserRole;
constexpr int kDepthRole = Qt::UserRole + 1;
constexpr int kIndent = 8;

// Rows of a fixed height; folder rows indented by their depth in the chain.
class RowDelegate : public QStyledItemDelegate {
public:
    RowDelegate(int height, QObject* parent) : QStyledItemDelegate(parent), height_(height) {}
    void setHeight(int height) { height_ = height; }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem o(option);
        o.rect.adjust(indent(index), 0, 0, 0);
        QStyledItemDelegate::paint(p, o, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        return {s.width() + indent(index), height_};
    }

private:
    static int indent(const QModelIndex& index) { return index.data(kDepthRole).toInt() * kIndent; }
    int height_;
};

void setRowHeight(QAbstractItemView* view, int height) {
    if (auto* d = dynamic_cast<RowDelegate*>(view->itemDelegate()))
        d->setHeight(height);
    view->doItemsLayout();
}

QString cleanFolder(const QString& folder) {
    return QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString joinPath(const QString& folder, const QString& name) {
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// A folder that is gone leaves its nearest existing parent.
QString nearestExisting(QString folder) {
    while (!platform::isFolder(folder)) {
        const QString up = QFileInfo(folder).path();
        if (up == folder)
            return QDir::rootPath();
        folder = up;
    }
    return folder;
}

// Names as the user reads them: letter case second.
void sortByName(QStringList& names) {
    std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) {
        const int c = a.compare(b, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a < b;
    });
}

// A byte of a name that is not UTF-8 rides as a lone surrogate, which a
// regular expression refuses to look at; for matching it is any character.
QString matchableName(const QString& name) {
    if (name.isValidUtf16())
        return name;
    QString out = name;
    for (qsizetype i = 0; i < out.size(); ++i) {
        if (out[i].isHighSurrogate() && i + 1 < out.size() && out[i + 1].isLowSurrogate())
            ++i; // a whole pair is one character
        else if (out[i].isSurrogate())
            out[i] = QChar::ReplacementCharacter;
    }
    return out;
}

// Names that are not UTF-8 are listed too, and stay the same bytes when picked.
QStringList entryNames(const QString& folder, platform::EntryKind kind) {
    return platform::folderEntries(folder, kind);
}

} // namespace

// ---- file mask ----

FileMask::FileMask(const QString& mask) {
    for (const QString& p : splitPatterns(mask)) {
        if (p == QLatin1String("*.*") || p == QLatin1String("*"))
            all_ = true;
        patterns_ << QRegularExpression::fromWildcard(p, Qt::CaseInsensitive);
    }
}

bool FileMask::matches(const QString& name) const {
    if (all_)
        return true;
    const QString matchable = matchableName(name);
    for (const QRegularExpression& p : patterns_)
        if (p.match(matchable).hasMatch())
            return true;
    return false;
}

// ---- file list ----

FileListBox::FileListBox(QWidget* parent) : QListWidget(parent), dir_(platform::currentFolder()) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowDelegate(13, this));
    refill();
}

void FileListBox::setItemHeight(int height) {
    setRowHeight(this, height);
}

void FileListBox::setDirectory(const QString& folder) {
    const QString clean = cleanFolder(folder);
    if (clean == dir_)
        return;
    dir_ = clean;
    refill();
}

void FileListBox::setMask(const QString& mask) {
    mask_ = mask;
    refill();
}

// A hidden list reads its folder when it is shown: the chooser is created
// hidden at start-up, and the current folder may hold ten thousand names.
void FileListBox::refill() {
    pendingName_.clear();
    if (!isVisible()) {
        stale_ = true;
        clear();
        return;
    }
    listFolder();
}

void FileListBox::listFolder() {
    stale_ = false;
    const FileMask mask(mask_);
    QStringList names;
    for (const QString& name : entryNames(dir_, platform::EntryKind::Files))
        if (mask.matches(name))
            names << name;
    sortByName(names);
    clear();
    addItems(names);
    if (!pendingName_.isEmpty())
        selectName(std::exchange(pendingName_, QString()));
}

// The rows only stand for the folder: listing it when the selection is asked
// for changes nothing a caller could tell apart.
void FileListBox::listIfStale() const {
    if (stale_)
        const_cast<FileListBox*>(this)->listFolder();
}

void FileListBox::showEvent(QShowEvent* e) {
    listIfStale();
    QListWidget::showEvent(e);
}

QString FileListBox::fileName() const {
    listIfStale();
    const QList<QListWidgetItem*> chosen = selectedItems();
    return chosen.isEmpty() ? QString() : chosen.constFirst()->text();
}

QString FileListBox::GetFilePath() const {
    const QString name = fileName();
    return name.isEmpty() ? QString() : joinPath(dir_, name);
}

QString FileListBox::chosenPath() const {
    if (!stale_)
        return GetFilePath();
    return pendingName_.isEmpty() ? QString() : joinPath(dir_, pendingName_);
}

void FileListBox::ApplyFilePath(const QString& path) {
    if (path.isEmpty() || path == chosenPath())
        return;
    const QFileInfo file(path); // only the name's parts: the file is asked below
    if (!platform::isFile(path)) {
        dropSelection();
        return;
    }
    if (dirList_)
        dirList_->setDirectory(file.absolutePath());
    else
        setDirectory(file.absolutePath());
    selectName(file.fileName());
}

// The exact name first; otherwise the first name that differs only in case.
void FileListBox::selectName(const QString& name) {
    if (stale_) {
        pendingName_ = name;
        return;
    }
    QListWidgetItem* found = nullptr;
    for (int i = 0; i < count() && !found; ++i)
        if (item(i)->text() == name)
            found = item(i);
    for (int i = 0; i < count() && !found; ++i)
        if (item(i)->text().compare(name, Qt::CaseInsensitive) == 0)
            found = item(i);
    clearSelection();
    if (!found)
        return;
    setCurrentItem(found);
    found->setSelected(true);
    scrollToItem(found);
}

void FileListBox::dropSelection() {
    pendingName_.clear();
    clearSelection();
}

void FileListBox::mouseDoubleClickEvent(QMouseEvent* e) {
    QListWidget::mouseDoubleClickEvent(e);
    if (e->button() == Qt::LeftButton)
        emit dblClick();
}

// ---- folder list ----

DirectoryListBox::DirectoryListBox(QWidget* parent) : QListWidget(parent) {
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new RowDelegate(16, this));
    connect(this, &QListWidget::itemDoubleClicked, this, &DirectoryListBox::openItem);
    setDirectory(platform::currentFolder());
}

void DirectoryListBox::setItemHeight(int height) {
    setRowHeight(this, height);
}

QString DirectoryListBox::itemPath(const QListWidgetItem* item) {
    return item ? item->data(kPathRole).toString() : QString();
}

void DirectoryListBox::setFileList(FileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_) {
        fileList_->setDirList(this);
        fileList_->setDirectory(dir_);
    }
}

// Opening reads the folder again, so new subfolders appear; only a move to
// another folder reaches the file list.
void DirectoryListBox::setDirectory(const QString& folder) {
    const QString target = nearestExisting(cleanFolder(folder));
    const bool moved = target != dir_;
    dir_ = target;
    rebuild();
    if (!moved)
        return;
    if (fileList_)
        fileList_->setDirectory(dir_);
    emit directoryChanged(dir_);
}

// A hidden list is filled when it is shown: the chooser is created hidden at
// start-up, and a current folder of ten thousand subfolders would hold the
// start up for all of them.
void DirectoryListBox::rebuild() {
    if (!isVisible()) {
        stale_ = true;
        return;
    }
    stale_ = false;
    clear();
    const QStringList parts = dir_.split(u'/', Qt::SkipEmptyParts);
    QString path = QDir::rootPath();
    addRow(path, path, 0, true);
    for (int i = 0; i < parts.size(); ++i) {
        path = joinPath(path, parts[i]);
        addRow(path, parts[i], i + 1, true);
    }
    const int current = count() - 1;
    QStringList subs = entryNames(dir_, platform::EntryKind::Folders);
    sortByName(subs);
    for (const QString& name : subs)
        addRow(joinPath(dir_, name), name, int(parts.size()) + 1, false);
    setCurrentRow(current);
}

void DirectoryListBox::addRow(const QString& path, const QString& text, int depth, bool open) {
    // The style looks an icon up in the icon theme's folders on every call:
    // asked once, not once a row.
    if (openIcon_.isNull()) {
        openIcon_ = style()->standardIcon(QStyle::SP_DirOpenIcon);
        closedIcon_ = style()->standardIcon(QStyle::SP_DirClosedIcon);
    }
    auto* row = new QListWidgetItem(open ? openIcon_ : closedIcon_, text);
    row->setData(kPathRole, path);
    row->setData(kDepthRole, depth);
    addItem(row);
}

void DirectoryListBox::showEvent(QShowEvent* e) {
    if (stale_)
        rebuild();
    QListWidget::showEvent(e);
}

void DirectoryListBox::openItem(QListWidgetItem* item) {
    if (item)
        setDirectory(itemPath(item));
}

void DirectoryListBox::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        openItem(currentItem());
        e->accept();
        return;
    }
    QListWidget::keyPressEvent(e);
}

// ---- drive box ----

DriveComboBox::DriveComboBox(QWidget* parent) : QComboBox(parent) {
    showDriveOf(platform::currentFolder());
    connect(this, &QComboBox::activated, this,
            [this](int index) { setDrive(itemData(index).toString()); });
}

// Reading the mounted volumes takes a while, and a hidden box shows none: the
// chooser is created hidden at start-up. The folders shown until then are
// shown again in their order, so each volume keeps the folder last shown there.
void DriveComboBox::listIfStale() const {
    if (listed_)
        return;
    auto* self = const_cast<DriveComboBox*>(this);
    self->listed_ = true;
    self->fillDrives();
    for (const QString& folder : std::exchange(self->shownBefore_, QStringList()))
        self->showDriveOf(folder);
}

void DriveComboBox::showEvent(QShowEvent* e) {
    listIfStale();
    QComboBox::showEvent(e);
}

QString DriveComboBox::drive() const {
    listIfStale();
    return currentData().toString();
}

void DriveComboBox::fillDrives() {
    QStringList roots{QDir::rootPath()};
    for (const QStorageInfo& v : QStorageInfo::mountedVolumes()) {
        const QString root = v.rootPath();
        if (v.isValid() && v.isReady() && platform::isFolder(root) && !roots.contains(root))
            roots << root;
    }
    std::sort(roots.begin(), roots.end());
    for (const QString& root : roots)
        addItem(root, root);
}

QString DriveComboBox::driveOf(const QString& path) const {
    listIfStale();
    const QString clean = cleanFolder(path);
    QString best = QDir::rootPath();
    for (int i = 0; i < count(); ++i) {
        const QString root = itemData(i).toString();
        const bool holds = clean == root || clean.startsWith(joinPath(root, QString()));
        if (holds && root.size() > best.size())
            best = root;
    }
    return best;
}

void DriveComboBox::setDirList(DirectoryListBox* dirList) {
    dirList_ = dirList;
    if (!dirList_)
        return;
    connect(dirList_, &DirectoryListBox::directoryChanged, this, &DriveComboBox::showDriveOf);
    showDriveOf(dirList_->directory());
}

void DriveComboBox::setDrive(const QString& root) {
    listIfStale();
    const QString current = dirList_ ? driveOf(dirList_->directory()) : drive();
    if (root == current) {
        showDriveOf(dirList_ ? dirList_->directory() : root); // the same drive: no move
        return;
    }
    const QString folder = lastFolder_.value(root, root);
    if (dirList_)
        dirList_->setDirectory(folder);
    else
        showDriveOf(folder);
}

void DriveComboBox::showDriveOf(const QString& folder) {
    if (!listed_) {
        shownBefore_ << folder;
        return;
    }
    const QString root = driveOf(folder);
    lastFolder_.insert(root, folder);
    const int index = findData(root);
    if (index >= 0)
        setCurrentIndex(index);
}

// ---- filter box ----

FilterComboBox::FilterComboBox(QWidget* parent) : QComboBox(parent) {
    connect(this, &QComboBox::currentIndexChanged, this, [this] { applyMask(); });
}

void FilterComboBox::setFilter(const QString& filter) {
    filter_ = filter;
    const int keep = std::max(0, currentIndex());
    QStringList descriptions;
    patterns_.clear();
    for (const FilterEntry& e : filterEntries(filter)) {
        descriptions << e.description;
        patterns_ << e.patterns;
    }
    {
        const QSignalBlocker quiet(this);
        clear();
        addItems(descriptions);
        setCurrentIndex(keep < count() ? keep : 0);
    }
    if (fileList_ && fileList_->mask() != mask())
        applyMask();
}

QString FilterComboBox::mask() const {
    const int i = currentIndex();
    return i >= 0 && i < patterns_.size() ? patterns_[i] : QStringLiteral("*.*");
}

void FilterComboBox::setFileList(FileListBox* fileList) {
    fileList_ = fileList;
    if (fileList_ && fileList_->mask() != mask())
        fileList_->setMask(mask());
}

void FilterComboBox::applyMask() {
    if (fileList_)
        fileList_->setMask(mask());
}

} // namespace kv::ui
