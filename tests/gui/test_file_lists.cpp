// The linked drive, folder, file and filter lists, driven as widgets of their own.
#include "TestFiles.h"

#include "toolkit/FileLists.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <memory>

using kv::ui::DirectoryListBox;
using kv::ui::DriveComboBox;
using kv::ui::FileListBox;
using kv::ui::FilterComboBox;
using kvtest::TempDir;

namespace {

// Descriptions and patterns alternate, split by "|", so this text makes two entries: index 0 with
// the mask *.* and index 1 with *.txt. The tests choose entries by these indexes.
const QString kFilter = QStringLiteral("Все файлы -> *.*|*.*|Текст -> *.txt|*.txt");

// Rows come out in the order shown, so comparing the result with a list checks the sorting as well
// as the contents.
QStringList itemTexts(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList comboTexts(const QComboBox* box) {
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// Gives null when no row has exactly this text. In a folder /a/b with a subfolder a, the text "a"
// matches two rows, and the last one, the subfolder, is taken.
QListWidgetItem* itemNamed(const QListWidget* list, const QString& text) {
    const QList<QListWidgetItem*> found = list->findItems(text, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.constLast(); // subfolders come after the chain
}

// The click goes to the viewport, since that is the widget that gets an item view's mouse events,
// and visualItemRect answers in its coordinates. Nothing scrolls here, so the row has to be in
// view already.
void clickItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(item).center());
}

void doubleClickItem(QListWidget* list, const QString& text) {
    QListWidgetItem* item = itemNamed(list, text);
    ASSERT_NE(item, nullptr) << text.toStdString();
    // The point is taken before the first click and used for both, so the double click lands on
    // the same spot whatever the first one changes.
    const QPoint at = list->visualItemRect(item).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
}

// Qt emits activated for a user's choice but not for setCurrentIndex, so the helper emits it by
// hand. It does so even when the index stays the same, which the test of the already shown drive
// relies on.
void chooseEntry(QComboBox* box, int index) {
    box->setCurrentIndex(index);
    emit box->activated(index); // as a choice in the drop-down list
}

} // namespace

// The four lists linked as the chooser links them, in a window not shown yet.
class LinkedLists : public ::testing::Test {
protected:
    // Can be called again: the new window replaces the old one, which is deleted with its four
    // lists, and the pointers are then set to the new ones. Pointers copied from an earlier call
    // are dead after that.
    void link() {
        host = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(host.get());
        drive = new DriveComboBox;
        dir = new DirectoryListBox;
        fille = new FileListBox;
        filter = new FilterComboBox;
        // Adding a widget to the layout makes it a child of host, so host deletes the four lists
        // and the raw pointers below own nothing.
        for (QWidget* w : std::initializer_list<QWidget*>{drive, dir, fille, filter})
            layout->addWidget(w);
        drive->setDirList(dir);
        dir->setFileList(fille);
        // The entries are set before the file list is linked, so there is a current entry with a
        // mask by the time the two are joined.
        filter->setFilter(kFilter);
        filter->setFileList(fille);
        host->resize(300, 600);
    }

    // Declared before host, so it is destroyed after it: the lists are gone before the folder they
    // were showing.
    TempDir files;
    std::unique_ptr<QWidget> host;
    // Null until link() has run.
    DriveComboBox* drive = nullptr;
    DirectoryListBox* dir = nullptr;
    FileListBox* fille = nullptr;
    FilterComboBox* filter = nullptr;
};

// The linked lists in a shown window.
class FileLists : public LinkedLists {
protected:
    // The window is shown before the files are made, and the lists then stand in the current
    // directory. A test sees these files once it opens the folder itself.
    void SetUp() override {
        link();
        host->show();

        // The names test the rules of the list: A.TXT against b.txt for case in sorting and
        // matching, noext for a name without a dot, .hidden for a file to leave out.
        for (const char* name : {"b.txt", "A.TXT", "c.log", "noext", ".hidden"})
            files.write(name, "x");
        // A folder whose name fits *.txt, to show that the file list leaves folders out even when
        // the mask matches.
        QDir(files.path()).mkpath("sub.txt");
        QDir(files.path()).mkpath("Beta/inner");
        QDir(files.path()).mkpath("alpha");
        QDir(files.path()).mkpath(".secret");
        files.write("Beta/inner/deep.txt", "x");
        files.write("Beta/one.txt", "x");
    }

    // Goes through the folder list, so the linked file list and drive box move along with it.
    void openFolder(const QString& folder) { dir->setDirectory(folder); }
};

TEST_F(FileLists, StartInTheCurrentFolderWithTheFirstFilterEntry) {
    EXPECT_EQ(dir->directory(), QDir::currentPath());
    EXPECT_EQ(fille->directory(), QDir::currentPath());
    EXPECT_EQ(fille->mask(), "*.*");
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(comboTexts(filter), (QStringList{"Все файлы -> *.*", "Текст -> *.txt"}));
    EXPECT_TRUE(fille->GetFilePath().isEmpty());
    // The drive box keeps the volume's path as item data, and driveOf gives the same path for any
    // folder on that volume.
    EXPECT_EQ(drive->itemData(drive->currentIndex()).toString(),
              drive->driveOf(QDir::currentPath()));
}

struct MaskCase {
    // Becomes part of the test's name, so it has to be unique and made of letters, digits or
    // underscores.
    const char* name;
    QString mask;
    QStringList shown;
};

class FileListMasks : public FileLists, public ::testing::WithParamInterface<MaskCase> {};

// Ordinary files only (no folders, no hidden files), sorted by name whatever the case.
TEST_P(FileListMasks, ListsTheMatchingOrdinaryFilesByName) {
    openFolder(files.path());
    // The folder is already open here, so the new mask has to take effect on a list that has been
    // filled.
    fille->setMask(GetParam().mask);
    EXPECT_EQ(itemTexts(fille), GetParam().shown);
}

// Matching has two special points here: *.* also takes noext, which has no dot, and *.txt takes
// A.TXT. Patterns joined by ";" give one merged, sorted list and not one group per pattern.
INSTANTIATE_TEST_SUITE_P(
    Cases, FileListMasks,
    ::testing::Values(
        MaskCase{"StarDotStarMatchesEveryFile", "*.*", {"A.TXT", "b.txt", "c.log", "noext"}},
        MaskCase{"ExtensionWithoutRegardToCase", "*.txt", {"A.TXT", "b.txt"}},
        MaskCase{"SeveralPatterns", "*.log;*.txt", {"A.TXT", "b.txt", "c.log"}},
        MaskCase{"QuestionMark", "?.log", {"c.log"}}, MaskCase{"NothingMatches", "*.ini", {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileLists, SelectedFilePathJoinsFolderAndName) {
    openFolder(files.path());
    // With no file selected the path is empty, not the bare folder.
    EXPECT_EQ(fille->GetFilePath(), QString());
    clickItem(fille, "c.log");
    EXPECT_EQ(fille->fileName(), "c.log");
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/c.log");
    clickItem(fille, "b.txt"); // one file at a time
    EXPECT_EQ(fille->selectedItems().size(), 1);
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
}

TEST_F(FileLists, FolderListShowsTheChainAndTheVisibleSubfolders) {
    openFolder(files.path() + "/Beta");
    QStringList expected{"/"};
    // For /tmp/x/Beta the rows are "/", "tmp", "x", "Beta" and then "inner". The split drops the
    // empty part before the leading slash, which is why "/" is put in by hand.
    expected << QString(files.path() + "/Beta").split('/', Qt::SkipEmptyParts);
    expected << "inner";
    EXPECT_EQ(itemTexts(dir), expected);
    EXPECT_EQ(DirectoryListBox::itemPath(dir->currentItem()), files.path() + "/Beta");

    openFolder(files.path());
    // The length of the chain depends on where the temporary folder lies, so just the last three
    // rows are compared. They sort whatever the case, and .secret is missing from them.
    EXPECT_EQ(itemTexts(dir).mid(itemTexts(dir).size() - 3),
              (QStringList{"alpha", "Beta", "sub.txt"}));
}

TEST_F(FileLists, DoubleClickOpensAFolderAndTheFileListFollows) {
    openFolder(files.path());
    // Selected first so that the empty path further down shows the move dropping a selection.
    clickItem(fille, "b.txt");
    doubleClickItem(dir, "Beta");
    EXPECT_EQ(dir->directory(), files.path() + "/Beta");
    EXPECT_EQ(fille->directory(), files.path() + "/Beta");
    EXPECT_EQ(itemTexts(fille), QStringList{"one.txt"});
    EXPECT_TRUE(fille->GetFilePath().isEmpty());

    // A row of the chain goes back up.
    doubleClickItem(dir, QFileInfo(files.path()).fileName());
    EXPECT_EQ(fille->directory(), files.path());
}

TEST_F(FileLists, EnterOpensTheCurrentFolderRow) {
    openFolder(files.path());
    dir->setFocus();
    // Making the row current is not yet opening it; the Return key does that.
    dir->setCurrentItem(itemNamed(dir, "alpha"));
    QTest::keyClick(dir, Qt::Key_Return);
    EXPECT_EQ(fille->directory(), files.path() + "/alpha");
    EXPECT_TRUE(itemTexts(fille).isEmpty());
}

TEST_F(FileLists, AFolderThatIsGoneLeavesItsNearestParent) {
    // Neither missing/deeper nor missing exists, so the list climbs two levels and stops at Beta.
    openFolder(files.path() + "/Beta/missing/deeper");
    EXPECT_EQ(dir->directory(), files.path() + "/Beta");
}

TEST_F(FileLists, ChoosingAFilterEntrySetsTheMaskAndClearsTheSelection) {
    openFolder(files.path());
    clickItem(fille, "c.log");
    chooseEntry(filter, 1);
    EXPECT_EQ(fille->mask(), "*.txt");
    EXPECT_EQ(itemTexts(fille), (QStringList{"A.TXT", "b.txt"}));
    EXPECT_TRUE(fille->GetFilePath().isEmpty());

    // b.txt fits both masks and stays listed after the change, so the empty path below comes from
    // changing the filter and not from the row going away.
    clickItem(fille, "b.txt");
    chooseEntry(filter, 0);
    EXPECT_EQ(itemTexts(fille).size(), 4);
    EXPECT_TRUE(fille->GetFilePath().isEmpty());
}

// The language switch gives new descriptions for the same patterns.
TEST_F(FileLists, NewFilterTextKeepsTheChosenEntryAndTheSelection) {
    openFolder(files.path());
    chooseEntry(filter, 1);
    clickItem(fille, "b.txt");
    // Entry 1 still has the mask *.txt, so the file list has no reason to drop its selection.
    filter->setFilter("All files -> *.*|*.*|Text files -> *.txt|*.txt");
    EXPECT_EQ(comboTexts(filter), (QStringList{"All files -> *.*", "Text files -> *.txt"}));
    EXPECT_EQ(filter->currentIndex(), 1);
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");

    // A text with fewer entries falls back to the first one.
    filter->setFilter("Logs|*.log");
    EXPECT_EQ(filter->currentIndex(), 0);
    EXPECT_EQ(itemTexts(fille), QStringList{"c.log"});
    EXPECT_TRUE(fille->GetFilePath().isEmpty());
}

TEST_F(FileLists, ApplyFilePathMovesTheListsAndSelectsAnExistingFile) {
    const QString path = files.path() + "/Beta/inner/deep.txt";
    // The call is made on the file list, yet the folder list and drive box follow: the link works
    // in both directions.
    fille->ApplyFilePath(path);
    EXPECT_EQ(dir->directory(), files.path() + "/Beta/inner");
    EXPECT_EQ(fille->directory(), files.path() + "/Beta/inner");
    EXPECT_EQ(fille->GetFilePath(), path);
    EXPECT_EQ(drive->itemData(drive->currentIndex()).toString(), drive->driveOf(path));
}

TEST_F(FileLists, ApplyFilePathPrefersTheExactNameOverOneInAnotherCase) {
    // Lies beside one.txt from SetUp, which needs a file system that tells case apart. Both names
    // are applied in turn, so a match that ignored case and took the first row would fail for one
    // of them.
    files.write("Beta/ONE.txt", "x");
    fille->ApplyFilePath(files.path() + "/Beta/ONE.txt");
    EXPECT_EQ(fille->fileName(), "ONE.txt");
    fille->ApplyFilePath(files.path() + "/Beta/one.txt");
    EXPECT_EQ(fille->fileName(), "one.txt");
}

TEST_F(FileLists, ApplyFilePathOfAMissingFileMovesNothingAndSelectsNothing) {
    openFolder(files.path());
    clickItem(fille, "b.txt");
    // Two ways to be missing: a folder that exists without the file, and a folder that does not
    // exist. Unlike setDirectory, which goes to the nearest parent, ApplyFilePath stays where it
    // is, but it still clears the selection.
    for (const QString& missing :
         {files.path() + "/Beta/none.txt", files.path() + "/nowhere/x.txt"}) {
        fille->ApplyFilePath(missing);
        EXPECT_EQ(dir->directory(), files.path());
        EXPECT_EQ(fille->directory(), files.path());
        EXPECT_TRUE(fille->GetFilePath().isEmpty());
    }
}

TEST_F(FileLists, ApplyFilePathIgnoresAnEmptyPathAndTheSelectedOne) {
    openFolder(files.path());
    clickItem(fille, "b.txt");
    fille->ApplyFilePath(QString());
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
    // Made after the list was filled, so it would turn up if applying the selected path read the
    // folder again.
    files.write("new.txt", "x");
    fille->ApplyFilePath(files.path() + "/b.txt");
    EXPECT_FALSE(itemTexts(fille).contains("new.txt")); // not even read again
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
}

TEST_F(FileLists, DriveBoxListsTheRootAndShowsTheFoldersVolume) {
    // findData gives -1 when no entry has this path.
    EXPECT_GE(drive->findData(QDir::rootPath()), 0);
    openFolder(files.path());
    EXPECT_EQ(drive->drive(), drive->driveOf(files.path()));
    EXPECT_EQ(drive->driveOf("/"), "/");
}

TEST_F(FileLists, ChoosingTheShownDriveMovesNothing) {
    openFolder(files.path());
    clickItem(fille, "b.txt");
    // The index does not change here, just activated is sent; the folder must not jump to the top
    // of the volume.
    chooseEntry(drive, drive->currentIndex());
    EXPECT_EQ(dir->directory(), files.path());
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
}

TEST_F(FileLists, DoubleClickIsReportedWithOrWithoutAFile) {
    openFolder(files.path());
    int clicks = 0;
    QObject::connect(fille, &FileListBox::dblClick, [&] { ++clicks; });
    doubleClickItem(fille, "c.log");
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(fille->fileName(), "c.log");
    // Three pixels above the lower edge there is no row under the pointer, as the few files end
    // higher up. The signal still comes, so a receiver has to check for a file itself.
    QTest::mouseDClick(fille->viewport(), Qt::LeftButton, {},
                       QPoint(5, fille->viewport()->height() - 3));
    EXPECT_EQ(clicks, 2);
}

// A folder list that is hidden (the chooser at start-up) lists a folder once
// it is shown, and then the folder it was last moved to.
TEST(FolderListHidden, ListsItsFolderWhenShown) {
    TempDir files;
    QDir(files.path()).mkpath("one/a");
    QDir(files.path()).mkpath("two/b");
    QWidget host;
    auto* dir = new DirectoryListBox(&host);
    dir->setDirectory(files.path() + "/one");
    dir->setDirectory(files.path() + "/two");
    // The folder is known at once, before the hidden list has any rows for it.
    EXPECT_EQ(dir->directory(), files.path() + "/two");
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));
    EXPECT_EQ(itemTexts(dir).last(), "b");
    EXPECT_EQ(DirectoryListBox::itemPath(dir->currentItem()), files.path() + "/two");
    // The same again for a list that has been shown before: a move made while it is hidden must
    // replace the old rows at the next show.
    host.hide();
    dir->setDirectory(files.path() + "/one");
    host.show();
    EXPECT_EQ(itemTexts(dir).last(), "a");
}

// The four lists linked as the chooser links them in a window that is not
// shown yet, as the chooser is between start-up and its first opening. What is
// chosen then must be what the lists show once the window is shown.
class HiddenFileLists : public LinkedLists {
protected:
    void SetUp() override {
        link();

        for (const char* name : {"b.txt", "c.log"})
            files.write(name, "x");
        files.write("Beta/one.txt", "x");
        files.write("Beta/ONE.txt", "x");
        files.write("Beta/two.log", "x");
        QDir(files.path()).mkpath("Beta/inner");
    }

    // Waits until the window is really on screen, so that the work the lists put off until they
    // are shown is done before anything is compared.
    void show() {
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
    }
};

TEST_F(HiddenFileLists, AFileChosenWhileHiddenIsShownSelectedInItsFolder) {
    const struct {
        const char* what;
        // The steps capture this and read the list pointers when they run, so they act on the
        // widgets made by the SetUp call in the loop, not on those alive when the table was built.
        std::function<void()> steps;
        QString folder;   // under files
        QStringList rows; // of the file list
        QString selected; // name, "" for none
    } cases[] = {
        {"an existing file",
         [this] { fille->ApplyFilePath(files.path() + "/Beta/ONE.txt"); },
         "/Beta",
         {"ONE.txt", "one.txt", "two.log"},
         "ONE.txt"},
        {"the same file twice",
         [this] {
             fille->ApplyFilePath(files.path() + "/Beta/one.txt");
             // Applying the path already chosen must keep the choice, although no row is selected
             // yet.
             fille->ApplyFilePath(files.path() + "/Beta/one.txt");
         },
         "/Beta",
         {"ONE.txt", "one.txt", "two.log"},
         "one.txt"},
        {"then a missing one",
         [this] {
             fille->ApplyFilePath(files.path() + "/Beta/one.txt");
             // The missing file drops the earlier choice but leaves the lists in Beta.
             fille->ApplyFilePath(files.path() + "/gone.txt");
         },
         "/Beta",
         {"ONE.txt", "one.txt", "two.log"},
         ""},
        {"then another filter entry",
         [this] {
             fille->ApplyFilePath(files.path() + "/Beta/one.txt");
             // No activated signal here: the change of index alone has to pass the mask on. The
             // choice is lost although one.txt fits the new mask.
             filter->setCurrentIndex(1);
         },
         "/Beta",
         {"ONE.txt", "one.txt"},
         ""},
        {"then another folder",
         [this] {
             fille->ApplyFilePath(files.path() + "/Beta/one.txt");
             dir->setDirectory(files.path());
         },
         "",
         {"b.txt", "c.log"},
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case needs lists that were never shown, and show() ended that for the last ones.
        // The temporary folder stays and the same files are written again.
        SetUp();
        c.steps();
        show();
        const QString folder = files.path() + c.folder;
        EXPECT_EQ(dir->directory(), folder);
        EXPECT_EQ(DirectoryListBox::itemPath(dir->currentItem()), folder);
        EXPECT_EQ(fille->directory(), folder);
        EXPECT_EQ(itemTexts(fille), c.rows);
        EXPECT_EQ(fille->fileName(), c.selected);
        const QList<QListWidgetItem*> marked = fille->selectedItems();
        // The marked rows are counted apart from the name, so a name remembered without a selected
        // row would not pass.
        EXPECT_EQ(marked.size(), c.selected.isEmpty() ? 0 : 1);
        EXPECT_EQ(drive->drive(), drive->driveOf(folder));
    }
}

// Asking a list that was never shown for its selection answers from its folder.
TEST_F(HiddenFileLists, TheSelectionCanBeAskedBeforeTheListIsShown) {
    fille->ApplyFilePath(files.path() + "/b.txt");
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
    EXPECT_EQ(fille->fileName(), "b.txt");
    EXPECT_EQ(drive->drive(), drive->driveOf(files.path()));
    show();
    EXPECT_EQ(fille->GetFilePath(), files.path() + "/b.txt");
    EXPECT_EQ(itemTexts(fille), (QStringList{"b.txt", "c.log"}));
}

// The folder is read when the list is shown, so a file made before that is there.
TEST_F(HiddenFileLists, TheFolderIsReadAsItIsAtTheFirstShow) {
    dir->setDirectory(files.path());
    // Made after the folder was set, so it would be missing if the rows were read at that moment.
    files.write("a.txt", "x");
    QDir(files.path()).mkpath("later");
    show();
    EXPECT_EQ(itemTexts(fille), (QStringList{"a.txt", "b.txt", "c.log"}));
    EXPECT_EQ(itemTexts(dir).mid(itemTexts(dir).size() - 2), (QStringList{"Beta", "later"}));
}

// Each volume keeps the folder last shown on it, also for the folders shown
// while the lists were hidden.
TEST_F(HiddenFileLists, EachDriveKeepsTheFolderShownOnItWhileHidden) {
    kvtest::TinyTmpfs volume;
    if (!volume.mounted())
        GTEST_SKIP() << "no tmpfs can be mounted here";
    QDir(volume.path()).mkpath("deep/er");
    SetUp(); // the drive box reads the volumes with the new one mounted
    // Two moves on two volumes before anything is shown: Beta is to be kept for the volume of the
    // temporary files, deep/er for the tmpfs.
    dir->setDirectory(files.path() + "/Beta");
    dir->setDirectory(volume.path() + "/deep/er");
    show();
    ASSERT_EQ(drive->drive(), volume.path());
    EXPECT_EQ(dir->directory(), volume.path() + "/deep/er");

    chooseEntry(drive, drive->findData(drive->driveOf(files.path())));
    EXPECT_EQ(dir->directory(), files.path() + "/Beta");
    // Going back as well shows that leaving a volume does not lose its folder.
    chooseEntry(drive, drive->findData(volume.path()));
    EXPECT_EQ(dir->directory(), volume.path() + "/deep/er");
}

// A folder of many subfolders: the current folder's row is shown and marked at
// once, and the keys reach the last subfolder and open it.
TEST(FolderListMany, TheCurrentRowShowsAndTheKeysReachTheLastSubfolder) {
    TempDir files;
    // Padding to four digits, f0000 to f1499, makes the order by name the order by number, so
    // f1499 is the last row.
    for (int i = 0; i < 1500; ++i)
        ASSERT_TRUE(QDir(files.path()).mkpath(QStringLiteral("f%1").arg(i, 4, 10, QChar(u'0'))));
    QWidget host;
    auto* dir = new DirectoryListBox(&host);
    auto* fille = new FileListBox(&host);
    // At 97 pixels high the list holds a small part of its rows, so the last one can be seen only
    // after scrolling.
    dir->setGeometry(0, 0, 161, 97);
    fille->setGeometry(0, 100, 161, 97);
    dir->setFileList(fille);
    dir->setDirectory(files.path());
    host.resize(170, 200);
    host.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&host));

    QListWidgetItem* current = dir->currentItem();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(DirectoryListBox::itemPath(current), files.path());
    EXPECT_TRUE(dir->viewport()->rect().intersects(dir->visualItemRect(current)));
    // One row for "/", one for each folder of the path and 1500 subfolders: /tmp/x has two
    // slashes, which gives 2 + 1 + 1500 = 1503.
    EXPECT_EQ(dir->count(), files.path().count(u'/') + 1 + 1500);

    dir->setFocus();
    QTest::keyClick(dir, Qt::Key_End);
    ASSERT_EQ(dir->currentItem()->text(), "f1499");
    // Stricter than the check on the current row above: the last row has to be wholly in view, not
    // just touch the visible area.
    EXPECT_TRUE(dir->viewport()->rect().contains(dir->visualItemRect(dir->currentItem())));
    QTest::keyClick(dir, Qt::Key_Return);
    EXPECT_EQ(fille->directory(), files.path() + "/f1499");
}
