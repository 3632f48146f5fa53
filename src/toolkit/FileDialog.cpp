#include "toolkit/FileDialog.h"

#include "toolkit/Filter.h"
#include "toolkit/Form.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QSettings>
#include <QTreeView>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace kv::ui {

namespace {

std::function<bool(FileDialog&, QWidget*)>& catcher() {
    static std::function<bool(FileDialog&, QWidget*)> c;
    return c;
}

QString qtPatterns(const QString& patterns) {
    QStringList out = splitPatterns(patterns);
    for (QString& p : out)
        if (p == QLatin1String("*.*"))
            p = QStringLiteral("*");
    return out.isEmpty() ? QStringLiteral("*") : out.join(u' ');
}

void offerStart(QFileDialog& dlg, const QString& fileName, const QString& initialDir) {
    if (fileName.isEmpty()) {
        if (!initialDir.isEmpty())
            dlg.setDirectory(initialDir);
        return;
    }
    const QFileInfo fi(fileName);
    dlg.setDirectory(fi.absolutePath());
    dlg.selectFile(fi.fileName());
}

// With the details hidden the dialog reports the description alone.
qsizetype indexOfFilter(const QStringList& filters, const QString& selected) {
    for (qsizetype i = 0; i < filters.size(); ++i)
        if (filters[i] == selected || filters[i].startsWith(selected + QLatin1String(" (")))
            return i;
    return -1;
}

// Qt keeps the dialog's state, which names the last folder shown (the
// credential file's), in a settings file of its own: it is for the owner
// only, made so before Qt first writes it and kept so after.
void keepQtDialogStatePrivate() {
    const QString path = QSettings(QSettings::UserScope, QStringLiteral("QtProject")).fileName();
    if (path.isEmpty() || !QDir().mkpath(QFileInfo(path).absolutePath()))
        return;
    const QByteArray native = QFile::encodeName(path);
    const int fd =
        ::open(native.constData(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    if (fd < 0)
        return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
        (st.st_mode & 077) != 0)
        ::fchmod(fd, st.st_mode & 0700);
    ::close(fd);
}

// Qt sizes the columns of the detail view for short texts ("128.88 GB",
// "10/29/81 02:02PM"), and cuts longer sizes, types and dates short: each
// folder read widens them to what it shows.
void fitDetailColumns(QFileDialog& dlg) {
    auto* view = dlg.findChild<QTreeView*>(QStringLiteral("treeView"));
    auto* model = dlg.findChild<QFileSystemModel*>();
    if (!view || !model)
        return;
    QObject::connect(model, &QFileSystemModel::directoryLoaded, view, [view] {
        const QAbstractItemView* items = view; // the tree view hides the measure
        for (int column = 1; column < view->header()->count(); ++column)
            view->setColumnWidth(column,
                                 qMax(view->columnWidth(column), items->sizeHintForColumn(column)));
    });
}

} // namespace

QStringList FileDialog::nameFilters(const QString& filter) {
    QStringList out;
    for (const FilterEntry& e : filterEntries(filter))
        out << QStringLiteral("%1 (%2)").arg(e.description, qtPatterns(e.patterns));
    return out;
}

bool FileDialog::execute(QWidget* parent) {
    if (catcher())
        return catcher()(*this, parent);
    return show(parent);
}

bool FileDialog::show(QWidget* parent) {
    keepQtDialogStatePrivate();
    const bool chosen = run(parent); // the dialog writes its state as it goes
    keepQtDialogStatePrivate();
    return chosen;
}

bool FileDialog::run(QWidget* parent) {
    QFileDialog dlg(parent);
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::HideNameFilterDetails);
    dlg.setFileMode(QFileDialog::AnyFile);
    dlg.setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    dlg.setOption(QFileDialog::DontConfirmOverwrite, kind_ == Kind::Open || !overwritePrompt);
    dlg.setDefaultSuffix(QString());
    dlg.setSizeGripEnabled(true);
    const QStringList filters = nameFilters(filter);
    if (!filters.isEmpty()) {
        dlg.setNameFilters(filters);
        dlg.selectNameFilter(filters.value(qBound(1, filterIndex, int(filters.size())) - 1));
    }
    offerStart(dlg, fileName, initialDir);
    fitDetailColumns(dlg);

    const int answer = dlg.exec();
    activate(parent ? parent->window() : nullptr); // the keys go back where they came from
    if (answer != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return false;
    fileName = dlg.selectedFiles().constFirst();
    if (const qsizetype chosen = indexOfFilter(filters, dlg.selectedNameFilter()); chosen >= 0)
        filterIndex = int(chosen) + 1;
    return true;
}

void FileDialog::setCatcher(std::function<bool(FileDialog&, QWidget*)> c) {
    catcher() = std::move(c);
}

} // namespace kv::ui
