// The Auto-load file chooser, opened with Ctrl+F from the main window and
// driven by mouse and keyboard; FilePath, the main list and the lists are checked.
#include "AppFixture.h"

#include "WindowSet.h"

#include "MainForm_.h"
#include "options_.h"
#include "settings/Registry.h"
#include "toolkit/Geometry.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QScreen>
#include <QTest>

using namespace kvtest;

namespace {

// Reads FilePath back through a Registry object of its own at each call, so the checks compare
// what was stored and not what the chooser's widgets show.
QString storedPath() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, false);
    return r.readString(QStringLiteral("FilePath"));
}

// Names come in row order, so comparing the result with a QStringList checks the sorting as well
// as the choice of files.
QStringList fileNames() {
    QStringList out;
    for (int i = 0; i < frm_options->fille->count(); ++i)
        out << frm_options->fille->item(i)->text();
    return out;
}

// The point is in viewport coordinates, as visualItemRect() gives them, so it fits clicks sent to
// fille->viewport(). A name that is not listed fails the expectation but does not stop the test:
// the null point returned makes QTest click the middle of the viewport instead.
QPoint fileRowCentre(const QString& name) {
    const auto found = frm_options->fille->findItems(name, Qt::MatchExactly);
    EXPECT_EQ(found.size(), 1) << name.toStdString();
    return found.isEmpty() ? QPoint()
                           : frm_options->fille->visualItemRect(found.constFirst()).center();
}

void clickFile(const QString& name) {
    QTest::mouseClick(frm_options->fille->viewport(), Qt::LeftButton, {}, fileRowCentre(name));
}

// The plain click comes first so that the row is already selected when the double click arrives.
// The row is looked up once and both events use the same point.
void doubleClickFile(const QString& name) {
    const QPoint at = fileRowCentre(name);
    QTest::mouseClick(frm_options->fille->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(frm_options->fille->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

// SetUp puts files on disk but does not start the program. Each test calls startWithPath() itself,
// because the FilePath present at start decides what the chooser shows when it opens.
class AutoloadChooser : public AppFixture {
protected:
    void SetUp() override {
        AppFixture::SetUp();
        // The contents differ so that listRows() tells which file is loaded: "c|1" for creds.txt,
        // "o|2" for other.txt. notes.log is there for the text filter to drop, and sub is an empty
        // folder to enter.
        cred = files.write("creds.txt", "c=1\r\n");
        other = files.write("other.txt", "o=2\r\n");
        files.write("notes.log", "n=3\r\n");
        QDir(files.path()).mkpath("sub");
    }

    // Ctrl+F in the main window, the steps inside the chooser, then Cancel if the
    // steps left it open. True when the steps ran.
    static bool inChooser(const std::function<void()>& steps) {
        // The steps hold the expectations, so a chooser that did not open would check nothing.
        // Callers therefore assert the returned value.
        return inWindowOpenedBy(frm_options, frm_options->btn_cencel, Qt::Key_F,
                                Qt::ControlModifier, steps);
    }

    // Full path of the second file, which the tests pick in place of cred.
    QString other;
};

TEST_F(AutoloadChooser, FilePathOfAnExistingFileIsSelectedAtCreation) {
    startWithPath(cred);
    QFile::remove(cred);
    files.write("creds.txt", "z=9\r\n"); // changed since start-up: OK loads it again
    ASSERT_TRUE(inChooser([&] {
        EXPECT_EQ(frm_options->dir->directory(), files.path());
        EXPECT_EQ(frm_options->fille->GetFilePath(), cred);
        EXPECT_EQ(frm_options->lb_autoload->text(), "creds.txt");
        click(frm_options->btn_close);
        EXPECT_FALSE(frm_options->isVisible());
    }));
    EXPECT_EQ(storedPath(), cred);
    // The file held c=1 when the program started, so a row with z and 9 shows that OK read it
    // again although the path had not changed.
    EXPECT_EQ(listRows(), QStringList{"z|9"});
    EXPECT_TRUE(shownErrors().isEmpty());
}

TEST_F(AutoloadChooser, EmptyFilePathShowsTheCurrentFolderAndOkStoresNothing) {
    startWithPath(QString());
    ASSERT_TRUE(inChooser([] {
        EXPECT_EQ(frm_options->dir->directory(), QDir::currentPath());
        EXPECT_TRUE(frm_options->fille->GetFilePath().isEmpty());
        EXPECT_EQ(frm_options->lb_autoload->text(), "");
        click(frm_options->btn_close);
        EXPECT_FALSE(frm_options->isVisible());
    }));
    EXPECT_EQ(storedPath(), "");
    // An empty list still has one row with two empty cells, which listRows() gives as "|".
    EXPECT_EQ(listRows(), QStringList{"|"});
}

// Started in a folder of its own with no FilePath: the first opening shows that
// folder as it is then (a file made after start-up too), and the filter, the
// selection and OK work on it.
TEST_F(AutoloadChooser, StartedInAnotherFolderTheFirstOpeningListsFiltersAndStoresIt) {
    const QString start = QDir(files.path()).filePath("start");
    files.write("start/a.txt", "a=1\r\n");
    files.write("start/b.log", "b=2\r\n");
    files.write("start/.hidden.txt", "h=3\r\n");
    // The folder with a leading dot must stay out of the folder list, so two of these three count
    // in the check below.
    for (const char* sub : {"one", "two", ".three"})
        QDir(start).mkpath(sub);
    const QString before = QDir::currentPath();
    // The working folder is changed just for the start and put back before the chooser opens.
    // Finding start in the chooser then shows that the folder was taken at start-up and not at the
    // opening.
    ASSERT_TRUE(QDir::setCurrent(start));
    startWithPath(QString());
    ASSERT_TRUE(QDir::setCurrent(before));
    files.write("start/c.txt", "c=4\r\n");

    ASSERT_TRUE(inChooser([&] {
        const QStringList chain = start.split('/', Qt::SkipEmptyParts);
        EXPECT_EQ(frm_options->dir->directory(), start);
        // For a start folder /tmp/t/start the chain has three parts, so six rows are expected:
        // "/", tmp, t, start, one and two.
        EXPECT_EQ(frm_options->dir->count(), chain.size() + 3); // "/", the chain, two subfolders
        EXPECT_EQ(frm_options->dir->item(frm_options->dir->count() - 1)->text(), "two");
        EXPECT_EQ(frm_options->drive->currentText(), frm_options->drive->driveOf(start));
        EXPECT_EQ(fileNames(), (QStringList{"a.txt", "b.log", "c.txt"}));
        EXPECT_TRUE(frm_options->fille->GetFilePath().isEmpty());
        frm_options->filter->setFocus();
        // One step down from the first filter entry reaches the text filter, which drops b.log and
        // keeps c.txt, the file made after start-up.
        QTest::keyClick(frm_options->filter, Qt::Key_Down);
        EXPECT_EQ(fileNames(), (QStringList{"a.txt", "c.txt"}));
        clickFile("c.txt");
        click(frm_options->btn_close);
        EXPECT_FALSE(frm_options->isVisible());
    }));
    EXPECT_EQ(storedPath(), start + "/c.txt");
    EXPECT_EQ(listRows(), QStringList{"c|4"});
}

TEST_F(AutoloadChooser, MissingFileOfFilePathIsNoErrorAndNothingIsSelected) {
    startWithPath(files.file("gone.txt"));
    ASSERT_TRUE(inChooser([] {
        // With its file missing, FilePath does not set the folder either: the chooser falls back
        // to the current one. The label still shows the name from the stored path.
        EXPECT_EQ(frm_options->dir->directory(), QDir::currentPath());
        EXPECT_TRUE(frm_options->fille->GetFilePath().isEmpty());
        EXPECT_EQ(frm_options->lb_autoload->text(), "gone.txt");
    }));
    EXPECT_EQ(shownErrors(), QStringList{}); // the main window reports it as a message
}

TEST_F(AutoloadChooser, DoubleClickPreviewsTheFileWithoutStoringIt) {
    startWithPath(cred);
    ASSERT_TRUE(inChooser([this] {
        doubleClickFile("other.txt");
        // Checked while the chooser is still open: the double click itself loads the main list,
        // without waiting for OK.
        EXPECT_EQ(listRows(), QStringList{"o|2"});
        // A double click changes the label, whereas a single click followed by OK leaves it as it
        // was.
        EXPECT_EQ(frm_options->lb_autoload->text(), "other.txt");
        click(frm_options->btn_cencel);
        EXPECT_FALSE(frm_options->isVisible());
    }));
    EXPECT_EQ(storedPath(), cred);
    EXPECT_EQ(listRows(), QStringList{"o|2"}); // Cancel leaves the preview shown
}

TEST_F(AutoloadChooser, DoubleClickWithNoFileSelectedDoesNothing) {
    startWithPath(QString());
    ASSERT_TRUE(inChooser([&] {
        frm_options->dir->setDirectory(files.path());
        QWidget* area = frm_options->fille->viewport();
        // The point lies 3 pixels above the bottom edge, below the three short rows, so the double
        // click hits no file.
        QTest::mouseDClick(area, Qt::LeftButton, {}, QPoint(5, area->height() - 3));
        EXPECT_TRUE(frm_options->fille->GetFilePath().isEmpty());
        EXPECT_EQ(frm_options->lb_autoload->text(), "");
    }));
    EXPECT_EQ(listRows(), QStringList{"|"});
}

// OK and Esc store and load the selected file, Cancel stores nothing; each
// leaves the value label as it was, and the next opening shows the lists as
// they were left.
TEST_F(AutoloadChooser, OkAndEscStoreTheSelectedFileAndCancelStoresNothing) {
    const struct {
        const char* way;
        std::function<void()> close;
        bool stores;
    } ways[] = {
        {"OK", [] { click(frm_options->btn_close); }, true},
        {"Esc", [] { QTest::keyClick(frm_options->fille, Qt::Key_Escape); }, true},
        {"Cancel", [] { click(frm_options->btn_cencel); }, false},
    };
    // Each round is a whole run of the program: it starts with cred stored, closes the chooser in
    // one way, opens it again and then destroys the windows.
    for (const auto& w : ways) {
        SCOPED_TRACE(w.way);
        startWithPath(cred);
        ASSERT_TRUE(inChooser([&] {
            clickFile("other.txt");
            w.close();
            EXPECT_FALSE(frm_options->isVisible());
        }));
        // After OK and Esc the stored path is other.txt and the list shows "o|2"; after Cancel
        // both still belong to creds.txt.
        EXPECT_EQ(storedPath(), w.stores ? other : cred);
        EXPECT_EQ(listRows(), QStringList{w.stores ? "o|2" : "c|1"});
        // The second opening does not go back to the stored path: other.txt is still selected even
        // after Cancel, and the label still says creds.txt even after OK.
        ASSERT_TRUE(inChooser([&] {
            EXPECT_EQ(frm_options->lb_autoload->text(), "creds.txt");
            EXPECT_EQ(frm_options->fille->GetFilePath(), other);
        }));
        // The windows keep their label and selection between openings, so they must go before the
        // next round starts from cred again.
        kv::destroyWindowSet();
    }
}

TEST_F(AutoloadChooser, TextFilterListsOnlyTextFilesAndClearsTheSelection) {
    startWithPath(cred);
    ASSERT_TRUE(inChooser([] {
        EXPECT_EQ(fileNames(), (QStringList{"creds.txt", "notes.log", "other.txt"}));
        frm_options->filter->setFocus();
        QTest::keyClick(frm_options->filter, Qt::Key_Down); // the next entry, as chosen
        EXPECT_EQ(frm_options->filter->currentText(), "Текст -> *.txt");
        EXPECT_EQ(fileNames(), (QStringList{"creds.txt", "other.txt"}));
        // creds.txt passes the new filter and is still listed, yet its selection is dropped.
        EXPECT_TRUE(frm_options->fille->GetFilePath().isEmpty());
        click(frm_options->btn_close);
    }));
    EXPECT_EQ(storedPath(), cred); // nothing selected: nothing stored
}

TEST_F(AutoloadChooser, OpeningAFolderClearsTheSelection) {
    startWithPath(cred);
    ASSERT_TRUE(inChooser([this] {
        auto* dir = frm_options->dir;
        const auto rows = dir->findItems("sub", Qt::MatchExactly);
        // An assertion inside the lambda leaves just the lambda. inChooser() can still return
        // true, but the failure stays recorded.
        ASSERT_EQ(rows.size(), 1);
        const QPoint at = dir->visualItemRect(rows.constFirst()).center();
        QTest::mouseClick(dir->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(dir->viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(dir->directory(), QDir(files.path()).filePath("sub"));
        // QDir::path() removes redundant separators and dots, so the comparison is with the
        // normalized form of the folder.
        EXPECT_EQ(frm_options->fille->directory(), QDir(dir->directory()).path());
        EXPECT_TRUE(fileNames().isEmpty());
        click(frm_options->btn_close);
    }));
    EXPECT_EQ(storedPath(), cred);
}

TEST_F(AutoloadChooser, OkWithAFileGoneMeanwhileStoresItAndReportsTheLoad) {
    startWithPath(cred);
    ASSERT_TRUE(inChooser([&] {
        // The file has to be selected while it is still listed; it is removed afterwards so that
        // the load started by OK fails.
        clickFile("other.txt");
        QFile::remove(other);
        click(frm_options->btn_close);
        // A failed load keeps the chooser open, and inChooser() then closes it with Cancel.
        EXPECT_TRUE(frm_options->isVisible());
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + other});
    // The path is stored even though its load fails, so the store names other.txt while the main
    // list keeps the row of creds.txt.
    EXPECT_EQ(storedPath(), other);
    EXPECT_EQ(listRows(), QStringList{"c|1"});
}

TEST_F(AutoloadChooser, OpensAtTheTopRightCornerAboveOtherWindows) {
    startWithPath(QString());
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // Measured with the window frame: on a screen 1920 wide, a window 325 wide outside must have
    // its left edge at 1595. The lambda reads the geometry anew at each call, so it can also be
    // polled.
    const auto atCorner = [screenWidth] {
        return kv::ui::outerLeft(frm_options) ==
               screenWidth - kv::ui::outerSize(frm_options).width();
    };
    ASSERT_TRUE(inChooser([&] {
        (void)QTest::qWaitFor(atCorner,
                              1000); // the frame appears shortly after the window is mapped
        EXPECT_TRUE(atCorner()) << kv::ui::outerLeft(frm_options) << " " << screenWidth << " "
                                << kv::ui::outerSize(frm_options).width();
        EXPECT_EQ(kv::ui::outerTop(frm_options), 0);
        // QWidget::size() leaves out the frame, unlike outerSize() above.
        EXPECT_EQ(frm_options->size(), QSize(315, 199));
        EXPECT_TRUE(frm_options->windowFlags() & Qt::WindowStaysOnTopHint);
        EXPECT_EQ(frm_options->windowTitle(), "Путь к файлу");
    }));
    EXPECT_EQ(frm_options->parentWidget(), frm_main);
}

// The language switch moves the value label 3 pixels right of the caption
// label's new end, and its new filter texts keep the chosen file.
TEST_F(AutoloadChooser, LanguageSwitchPlacesTheValueLabelAndKeepsTheSelection) {
    startWithPath(cred);
    // Distance from the caption's right end to the value label: a caption at x 8 with width 130
    // and a value label at x 141 give 3.
    const auto gap = [] {
        return frm_options->lb_autoload->x() - (frm_options->lb->x() + frm_options->lb->width());
    };
    EXPECT_EQ(frm_options->lb->text(), "Автозагружаемый файл:");
    EXPECT_EQ(gap(), 3);
    frm_main->English1->trigger();
    EXPECT_EQ(frm_options->lb->text(), "Startup file: ");
    EXPECT_EQ(gap(), 3);
    EXPECT_EQ(frm_options->filter->itemText(0), "All files -> *.*");
    // Replacing the filter's texts must not act like choosing another filter, which would clear
    // the selection.
    EXPECT_EQ(frm_options->fille->GetFilePath(), cred);
    frm_main->N20->trigger();
    EXPECT_EQ(gap(), 3);
    EXPECT_EQ(frm_options->lb_autoload->y(), 8);
    EXPECT_EQ(frm_options->lb_autoload->text(), "creds.txt");
}

TEST_F(AutoloadChooser, ValueLabelShowsTheNameOnTheActiveBorderColour) {
    startWithPath(cred);
    const QLabel* value = frm_options->lb_autoload;
    // Without this flag the label would not fill its background with the palette's Window colour
    // checked next.
    EXPECT_TRUE(value->autoFillBackground());
    EXPECT_EQ(value->palette().color(QPalette::Window),
              QPalette().color(QPalette::Active, QPalette::Mid));
    EXPECT_EQ(value->alignment() & Qt::AlignVertical_Mask, Qt::AlignVCenter);
    EXPECT_EQ(value->width(), value->sizeHint().width()); // sized to its text
}

// An empty name paints no band of the border colour across the window.
TEST_F(AutoloadChooser, EmptyValueLabelTakesNoRoom) {
    startWithPath(QString());
    ASSERT_TRUE(inChooser([this] {
        EXPECT_EQ(frm_options->lb_autoload->width(), 0);
        // No FilePath was given, so the chooser has to be pointed at the test's folder before
        // other.txt can be clicked.
        frm_options->dir->setDirectory(files.path());
        doubleClickFile("other.txt");
        const QLabel* value = frm_options->lb_autoload;
        // The label must grow from zero to hold the whole name and still end inside the window.
        EXPECT_GE(value->width(), value->fontMetrics().horizontalAdvance("other.txt"));
        EXPECT_LE(value->geometry().right(), frm_options->width());
    }));
}
