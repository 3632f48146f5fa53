// The main window's start-up, close and list behaviour, driven through the real window.
#include "AppFixture.h"
#include "ScriptedPrompts.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "about_.h"
#include "add_.h"
#include "options_.h"
#include "pass_.h"
#include "platform/MachineRoot.h"
#include "platform/gui/Clipboard.h"
#include "platform/gui/NotifyArea.h"
#include "redactor_.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QToolButton>
#include <functional>

using kvtest::AppFixture;
using kvtest::readBytes;

namespace {

// The text is compared whole, so a change of wording in the program must be made here as well.
const QString kLoadFailed =
    QStringLiteral("Невозможно загрузить указанный файл! Проверьте путь и имя файла!");

// The value lines stored under the program's key, in file order.
QStringList programValues(const QString& hive) {
    // Returns the lines as they stand in the file, quotes and type prefix included, so a
    // comparison checks names, types, values and their order at once.
    QStringList out;
    // Turns true at the program's own section header and false at the next other one, so lines
    // before the first header or under other keys are dropped.
    bool inKey = false;
    // The optional \r lets one pattern split both CRLF and LF text; without it a CRLF file would
    // leave a \r at the end of each line and no comparison would match.
    for (const QString& line : hive.split(QRegularExpression(QStringLiteral("\r?\n")))) {
        if (line.startsWith(QLatin1Char('[')))
            inKey = line.compare(QLatin1String("[HKEY_LOCAL_MACHINE\\Software\\Korvalind]"),
                                 Qt::CaseInsensitive) == 0;
        else if (inKey && !line.trimmed().isEmpty())
            out << line;
    }
    return out;
}

// Reads through the program's own clipboard layer, the same one the tests use to place a foreign
// text there.
QString clipboard() {
    return kv::platform::clipboardText();
}

} // namespace

// Adds nothing to the fixture. Tests that need the state before the first activation call create()
// first; a later start() carries on with the window already made, without creating it again.
class MainWindow : public AppFixture {};

TEST_F(MainWindow, FirstRunStoresExactlyTheFirstRunValues) {
    start();
    // The whole list is compared, so an extra, missing or reordered value fails too. The first run
    // spells the name "Filepath" while other tests write "FilePath"; both mean the same value.
    EXPECT_EQ(programValues(hiveText()),
              (QStringList{QStringLiteral("\"Filepath\"=\"\""),
                           QStringLiteral("\"fsStayOnTop\"=dword:00000001"),
                           QStringLiteral("\"Position\"=dword:00000000"),
                           QStringLiteral("\"Buttons\"=dword:00000000"),
                           QStringLiteral("\"Lock\"=dword:00000000"),
                           QStringLiteral("\"Lang\"=\"ru\"")}));
    EXPECT_TRUE(shownTexts().isEmpty());
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
    EXPECT_TRUE(frm_main->N18->isChecked());
    EXPECT_TRUE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N11->isChecked());
    EXPECT_FALSE(frm_main->N21->isChecked());
    EXPECT_TRUE(frm_main->windowFlags() & Qt::WindowStaysOnTopHint);
    // listRows() joins the two cells of a row with "|", so a line holding just "=" has two empty
    // cells and reads "|".
    EXPECT_EQ(listRows(), QStringList{QStringLiteral("|")}); // the design content "="
    const QString sections = kv::platform::windowsDirectory() + "/sections.ini";
    EXPECT_TRUE(QFileInfo::exists(sections));
    // The settings hold the master password's digest: for their owner only.
    using P = QFileDevice;
    // Qt reports the owner's bits and the current user's bits separately, and for a file owned by
    // the user running the test both sets are present. The comparison is for equality, so any
    // group, other or execute bit fails.
    const auto ownerOnly = P::ReadOwner | P::WriteOwner | P::ReadUser | P::WriteUser;
    for (const QString& f :
         {sections, kv::platform::hivePath(), kv::platform::hivePath() + QStringLiteral(".lock")})
        EXPECT_EQ(QFileInfo(f).permissions(), ownerOnly) << f.toStdString();
}

TEST_F(MainWindow, OpensAtTheTopRightCornerWithItsDesignedSize) {
    start();
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    // The outer width, frame included, is subtracted: on a screen 1000 wide a window 230 wide
    // overall must start at 770.
    EXPECT_EQ(kv::ui::outerLeft(frm_main), screenWidth - kv::ui::outerSize(frm_main).width());
    EXPECT_EQ(kv::ui::outerTop(frm_main), 0);
    EXPECT_EQ(kv::ui::clientSize(frm_main), QSize(224, 246));
    // The list is one pixel larger than the client area each way, 225 by 247 against 224 by 246.
    EXPECT_EQ(frm_main->str_vernat->geometry(), QRect(0, 0, 225, 247));
}

TEST_F(MainWindow, SecondRunReadsTheStoredPlacementAndMarks) {
    // The values set below differ from the first-run ones (on top 0 for 1, Position 1 for 0, "en"
    // for "ru"), so a window that fell back to its defaults would fail.
    seedFirstRunSettings();
    setInteger("fsStayOnTop", 0);
    setInteger("Position", 1);
    setInteger("PosX", 40);
    setInteger("PosY", 30);
    setString("Lang", "en");
    start();
    EXPECT_EQ(kv::ui::outerLeft(frm_main), 40);
    EXPECT_EQ(kv::ui::outerTop(frm_main), 30);
    EXPECT_TRUE(frm_main->N11->isChecked());
    EXPECT_FALSE(frm_main->N18->isChecked());
    EXPECT_FALSE(frm_main->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N20->isChecked());
}

TEST_F(MainWindow, MissingButtonsStopsTheActivationWithTheErrorBox) {
    seedFirstRunSettings();
    // Removed after the seeding, so this is the one value missing when the activation reads the
    // settings.
    deleteValue("Buttons");
    start();
    // Exactly one box is expected: the failed read ends the activation routine, and N21 keeps its
    // unchecked state.
    EXPECT_EQ(shownErrors(), QStringList{QStringLiteral("Failed to get data for 'Buttons'")});
    EXPECT_FALSE(frm_main->N21->isChecked());
    EXPECT_TRUE(frm_main->isVisible()); // the program goes on
}

TEST_F(MainWindow, PositionWithoutStoredEdgesReportsPosY) {
    seedFirstRunSettings();
    // Position asks for the stored edges, but neither PosX nor PosY has been set. The single
    // report names PosY, so that is the read that fails first and PosX is not reported as well.
    setInteger("Position", 1);
    start();
    EXPECT_EQ(shownErrors(), QStringList{QStringLiteral("Failed to get data for 'PosY'")});
    EXPECT_TRUE(frm_main->isVisible());
}

TEST_F(MainWindow, NoRightToWriteTheStoreReportsTheKey) {
    // A folder where the hive file should be: it can be neither read nor replaced,
    // not even by root.
    QDir().mkpath(kv::platform::hivePath());
    start();
    // value(0) looks at the first report alone and leaves room for later ones; on an empty list it
    // gives an empty string, so the test fails cleanly instead of reading out of range.
    EXPECT_EQ(shownErrors().value(0), QStringLiteral("Failed to create key Software\\Korvalind"));
    EXPECT_TRUE(frm_main->isVisible());
}

TEST_F(MainWindow, MissingAutoLoadFileShowsTheMessageAndTheEmptyRow) {
    seedFirstRunSettings();
    setString("Filepath", files.file("gone.txt"));
    // create() stops before the window is shown, which lets the test tell a message from the
    // creation apart from one raised by the activation.
    create();
    // The message comes from the creation routine, before the window shows.
    EXPECT_EQ(shownTexts(), QStringList{kLoadFailed});
    EXPECT_EQ(kvtest::prompts::shown().value(0).kind, kv::ui::BoxKind::Message);
    EXPECT_FALSE(frm_main->isVisible());
    // The activation must not report the missing file a second time: the list of shown texts still
    // has one entry afterwards.
    start();
    EXPECT_EQ(listRows(), QStringList{QStringLiteral("|")});
    EXPECT_EQ(shownTexts(), QStringList{kLoadFailed});
}

TEST_F(MainWindow, StartShowsTheFileWithoutItsEmptyLines) {
    // The empty line in the middle is what tells the two loads apart: three rows after the first,
    // two after the second. The rows must therefore be read once before start() and once after it.
    const QString path = files.write("c.txt", "a=1\r\n\r\nb=2\r\n");
    seedFirstRunSettings();
    setString("FilePath", path);
    create();
    EXPECT_EQ(listRows(), (QStringList{"a|1", "|", "b|2"})); // whole-file load at creation
    start();
    EXPECT_EQ(listRows(), (QStringList{"a|1", "b|2"})); // line-by-line reload at activation
}

TEST_F(MainWindow, LockedStartHasTheShortClientArea) {
    seedFirstRunSettings();
    setInteger("Lock", 1);
    setString("Lang", "en");
    create();
    EXPECT_EQ(kv::ui::clientSize(frm_main).height(), 20); // below the menu bar
    // Taken between create() and start(), while the menu bar still shows, so it is the bar's
    // height plus the 20 pixels of client area. With a bar of 22 this is 42, and after start() the
    // client area alone must be 42 high.
    const int height = frm_main->height();
    start();
    // The locked layout hides every menu: the bar's height goes to the client area.
    EXPECT_EQ(frm_main->height(), height);
    EXPECT_EQ(kv::ui::clientSize(frm_main).height(), height);
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password"));
    EXPECT_FALSE(frm_main->str_vernat->isVisible());
    EXPECT_TRUE(frm_main->ed_passw->isVisible());
    EXPECT_TRUE(frm_main->N23->isChecked());
}

TEST_F(MainWindow, ButtonBarMakesTheWindowTallerOnceOnly) {
    seedFirstRunSettings();
    setInteger("Buttons", 1);
    create();
    // Measured before the activation, which is what adds the 28 pixels for the button bar; after
    // start() the designed height could no longer be seen.
    const int designed = kv::ui::outerSize(frm_main).height();
    start();
    EXPECT_EQ(kv::ui::outerSize(frm_main).height(), designed + 28);
    EXPECT_TRUE(frm_main->N21->isChecked());
    EXPECT_TRUE(frm_main->SpeedButton5->isVisible());
    // The list ends at 247 and the designed client height is 246, so a button at 249 fits just
    // because of the added 28 pixels (246 + 28 = 274).
    EXPECT_EQ(frm_main->SpeedButton5->geometry().top(), 249);

    // Focus coming back (here: another activation) does not run the routine again.
    QWidget other;
    // The second window takes the activation away, so that activating the main window again is a
    // real change. If the routine ran twice, the height would be designed + 56.
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    frm_main->activateWindow();
    QApplication::processEvents();
    EXPECT_EQ(kv::ui::outerSize(frm_main).height(), designed + 28);
}

// One way to end the program. The name becomes the suffix of the test's name, so it must be unique
// and hold letters, digits or underscores only.
struct ClosePath {
    const char* name;
    // A plain function pointer is enough because the lambdas capture nothing; they reach the
    // window through the global frm_main.
    void (*close)();
};

class MainWindowClose : public AppFixture, public ::testing::WithParamInterface<ClosePath> {};

TEST_P(MainWindowClose, StoresTheEdgesAndEnds) {
    start();
    // Moved after start(), since the start-up places the window itself. 17 and 23 differ from the
    // top right corner, so stored start-up edges would not pass.
    kv::ui::moveOuter(frm_main, 17, 23);
    QApplication::processEvents();
    GetParam().close();
    QApplication::processEvents();
    EXPECT_TRUE(ended());
    // Opened after the window has closed, so the values come from the store and not from anything
    // the window still holds.
    kv::settings::Registry r;
    ASSERT_TRUE(r.openKey(kv::settings::kProgramKey, false));
    EXPECT_EQ(r.readInteger("PosX"), 17);
    EXPECT_EQ(r.readInteger("PosY"), 23);
    EXPECT_FALSE(r.readBool("Position")); // stored whatever Position says
}

INSTANTIATE_TEST_SUITE_P(
    EveryPath, MainWindowClose,
    ::testing::Values(ClosePath{"AltX",
                                [] { QTest::keyClick(frm_main, Qt::Key_X, Qt::AltModifier); }},
                      ClosePath{"ExitButton", [] { frm_main->SpeedButton5->click(); }},
                      ClosePath{"TrayExit", [] { frm_main->MenuItemExit->trigger(); }},
                      ClosePath{"TitleBar", [] { frm_main->close(); }},
                      ClosePath{"WhileHidden",
                                [] {
                                    // QWidget::close() sends the close event to a hidden window
                                    // too, so the edges must be stored even though nothing is on
                                    // the screen.
                                    frm_main->hide();
                                    frm_main->close();
                                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MainWindow, ClickingCellsCopiesTheirText) {
    // The four lines cover a section, a value that itself contains "=", an empty login and an
    // empty password. The section line has no "=" and lands whole in the second column.
    const QString path = files.write("c.txt", "[Mail]\r\nalice=pa=ss\r\n=only\r\nbob=\r\n");
    seedFirstRunSettings();
    setString("FilePath", path);
    start();
    // clickCell() takes the column first and then the row, so (1, 1) is the password of the second
    // line.
    clickCell(1, 1);
    EXPECT_EQ(clipboard(), QStringLiteral("pa=ss")); // all after the first "="
    clickCell(0, 1);
    EXPECT_EQ(clipboard(), QStringLiteral("alice"));
    clickCell(1, 0);
    EXPECT_EQ(clipboard(), QStringLiteral("[Mail]")); // a section line, with its brackets
    clickCell(0, 2);                                  // empty login: nothing copied
    EXPECT_EQ(clipboard(), QStringLiteral("[Mail]"));
    clickCell(1, 2);
    EXPECT_EQ(clipboard(), QStringLiteral("only"));
    // Puts a foreign text on the clipboard first; otherwise "only" would still be there from the
    // previous click and the repeat would prove nothing.
    kv::platform::setClipboardText(QStringLiteral("elsewhere"));
    clickCell(1, 2); // the current cell again copies again
    EXPECT_EQ(clipboard(), QStringLiteral("only"));
}

// The start-up reload keeps zero characters in a line; the copy ends at the first.
TEST_F(MainWindow, ACopyEndsAtTheFirstZeroCharacter) {
    static const char kFile[] = "a=1\0b=x\r\nz=\0hidden\r\n";
    // The length is passed because a constructor reading up to the first zero would keep just
    // "a=1". The - 1 leaves out the zero that ends the literal.
    const QString path = files.write("c.txt", QByteArray(kFile, sizeof kFile - 1));
    seedFirstRunSettings();
    setString("FilePath", path);
    start();
    // The first row's password cell holds "1", a zero and "b=x"; the part before the zero is what
    // reaches the clipboard.
    clickCell(1, 0);
    EXPECT_EQ(clipboard(), QStringLiteral("1"));
    clickCell(1, 1); // nothing before the zero: nothing copied
    EXPECT_EQ(clipboard(), QStringLiteral("1"));
}

TEST_F(MainWindow, KeysMoveTheCurrentCellAndCopy) {
    const QString path = files.write("c.txt", "a=1\r\nb=2\r\nc=3\r\n");
    seedFirstRunSettings();
    setString("FilePath", path);
    start();
    clickCell(1, 0);
    EXPECT_EQ(clipboard(), QStringLiteral("1"));
    // The keys go to the list itself, and the click before them sets the starting cell. Down leads
    // from (1, 0) to (1, 1) and Left from there to (0, 1), each move copying its cell.
    QTest::keyClick(frm_main->str_vernat, Qt::Key_Down);
    EXPECT_EQ(clipboard(), QStringLiteral("2"));
    QTest::keyClick(frm_main->str_vernat, Qt::Key_Left);
    EXPECT_EQ(clipboard(), QStringLiteral("b"));
    QTest::keyClick(frm_main->str_vernat, Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(frm_main->str_vernat->currentRow(), 2);
}

TEST_F(MainWindow, TheListIsReadOnly) {
    const QString path = files.write("c.txt", "a=1\r\n");
    seedFirstRunSettings();
    setString("FilePath", path);
    start();
    // Makes the single row current, so that Down is pressed on the last row, where an editable
    // grid might append one.
    clickCell(1, 0);
    // Keys that could insert a row, open an editor or type into a cell if the list allowed it;
    // Ctrl+Delete below could remove the row. Both the rows and the file's bytes must stay as they
    // were.
    for (auto key : {Qt::Key_Insert, Qt::Key_Down, Qt::Key_F2, Qt::Key_Z})
        QTest::keyClick(frm_main->str_vernat, key);
    QTest::keyClick(frm_main->str_vernat, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(listRows(), QStringList{"a|1"});
    EXPECT_EQ(readBytes(path), QByteArray("a=1\r\n"));
}

// File > Open and File > New.
class FileCommands : public AppFixture {
protected:
    // Seeds the first-run values after the base set-up, so each test begins as a later run and can
    // still override a value before it calls start().
    void SetUp() override {
        AppFixture::SetUp();
        seedFirstRunSettings();
    }
    // Opens the store anew on each call, so it gives what has been written by then and not a path
    // remembered by the window.
    QString storedPath() {
        kv::settings::Registry r;
        r.openKey(kv::settings::kProgramKey, false);
        return r.readString("FilePath");
    }
};

TEST_F(FileCommands, OpenShowsEveryLineAndStoresThePath) {
    // LF endings and a last line without any ending: both must load, and the empty line stays as a
    // row, unlike in the start-up reload.
    const QString path = files.write("c.txt", "a=1\n\nb=2");
    start();
    // The answer has to be queued before the key, because the dialog runs while the key is being
    // handled.
    kvtest::dialogs::queueAnswer(path);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(listRows(), (QStringList{"a|1", "|", "b|2"}));
    EXPECT_EQ(storedPath(), path);
    // The seeded value is spelled "Filepath" and the command stores "FilePath". The filter leaves
    // out the first letter and ignores case, so a second entry under the other spelling would be
    // counted.
    EXPECT_EQ(programValues(hiveText()).filter("ilepath", Qt::CaseInsensitive).size(), 1);
    EXPECT_EQ(kvtest::dialogs::lastExecuted(), &frm_main->dlg_open);
}

TEST_F(FileCommands, CancelChangesNothing) {
    start();
    // Taken after start(), so whatever the start-up itself writes is not mistaken for an effect of
    // the cancelled dialogs.
    const QString started = hiveText();
    const QStringList before = QDir(files.path()).entryList(QDir::Files);
    // An answer without a value stands for a cancelled dialog. One is queued for each command, and
    // the count of two proves that both dialogs really ran.
    kvtest::dialogs::queueAnswer(std::nullopt);
    QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
    kvtest::dialogs::queueAnswer(std::nullopt);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(kvtest::dialogs::executedCount(), 2);
    EXPECT_EQ(hiveText(), started);
    EXPECT_EQ(listRows(), QStringList{"|"});
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_EQ(QDir(files.path()).entryList(QDir::Files), before);
}

// The list shows the chosen file, but a store that cannot be written keeps
// the old auto-load path.
TEST_F(FileCommands, AStoreThatCannotBeWrittenKeepsTheOldPath) {
    const QString old = files.write("old.txt", "x=1\r\n");
    setString("FilePath", old);
    start();
    // Kept so that the hive can be put back at the end, once the folder standing in its place has
    // been removed.
    const QByteArray hive = readBytes(kv::platform::hivePath());
    // A folder in the hive's place can be neither read nor replaced.
    QFile::remove(kv::platform::hivePath());
    QDir().mkpath(kv::platform::hivePath());
    const QString chosen = files.write("new.txt", "n=2\r\n");
    // The order matters for the last check on the list: Open comes first and shows the file with
    // its line, then New empties that same file and leaves the row "|".
    for (auto key : {Qt::Key_O, Qt::Key_N}) {
        // Clears the report of the previous round, so the comparison below sees the one error of
        // this round.
        kvtest::prompts::clearShown();
        kvtest::dialogs::queueAnswer(chosen);
        QTest::keyClick(frm_main, key, Qt::ControlModifier);
        EXPECT_EQ(shownErrors(), QStringList{"Failed to set data for 'FilePath'"});
    }
    EXPECT_EQ(listRows(), QStringList{"|"}); // New emptied it, then showed it
    // rmdir() removes an empty folder only. It must go before the saved bytes are written back, or
    // the file could not take its place.
    QDir().rmdir(kv::platform::hivePath());
    kvtest::writeBytes(kv::platform::hivePath(), hive);
    EXPECT_EQ(storedPath(), old);
}

TEST_F(FileCommands, OpenOfAMissingNameKeepsListAndPath) {
    const QString old = files.write("old.txt", "x=1\r\n");
    setString("FilePath", old);
    start();
    // A path in the test folder where no file has been written, as when the user types a name into
    // the dialog. The failure must come before the list or the stored path is touched.
    const QString gone = files.file("typed.txt");
    kvtest::dialogs::queueAnswer(gone);
    frm_main->SpeedButton2->click();
    EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + gone});
    EXPECT_EQ(listRows(), QStringList{"x|1"});
    EXPECT_EQ(storedPath(), old);
}

TEST_F(FileCommands, NewEmptiesAnExistingFileAndUsesTheNameAsTyped) {
    const QString existing = files.write("c.txt", "a=1\r\n");
    start();
    kvtest::dialogs::queueAnswer(existing);
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(readBytes(existing), QByteArray());
    EXPECT_EQ(listRows(), QStringList{"|"});
    EXPECT_EQ(storedPath(), existing);
    EXPECT_EQ(kvtest::dialogs::lastExecuted(), &frm_main->dlg_save);
    // Choosing an existing file empties it, so the dialog has to be set to ask before it
    // overwrites.
    EXPECT_TRUE(frm_main->dlg_save.overwritePrompt);

    // A name without an extension must be created exactly as given, with no ".txt" added.
    const QString bare = files.file("noext");
    kvtest::dialogs::queueAnswer(bare);
    frm_main->SpeedButton1->click();
    EXPECT_TRUE(QFileInfo(bare).isFile());
    // The mask picks the group's and others' read bits, and neither may be set: a new credential
    // file is readable by its owner alone.
    EXPECT_EQ(QFileInfo(bare).permissions() & (QFile::ReadOther | QFile::ReadGroup),
              QFile::Permissions());
    EXPECT_EQ(storedPath(), bare);
}

TEST_F(FileCommands, NewInAMissingFolderReportsAndCreatesNothing) {
    const QString old = files.write("old.txt", "x=1\r\n");
    setString("FilePath", old);
    start();
    // The folder in this path does not exist, so the file cannot be created; the old list and the
    // old path must survive the attempt.
    kvtest::dialogs::queueAnswer(files.file("nofolder/new.txt"));
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(shownErrors(), QStringList{"Invalid filename"});
    EXPECT_EQ(storedPath(), old);
    EXPECT_EQ(listRows(), QStringList{"x|1"});
}

TEST_F(FileCommands, DialogsStartInTheCurrentFolderWithTheDesignFilter) {
    start();
    EXPECT_EQ(frm_main->dlg_open.initialDir, QDir::currentPath());
    EXPECT_EQ(frm_main->dlg_save.initialDir, QDir::currentPath());
    // The filter is a row of pairs, description then pattern, all separated by "|". The arrow and
    // pattern inside a description are just text for the user.
    EXPECT_EQ(frm_main->dlg_open.filter,
              QStringLiteral("Все файлы -> *.*|*.*|Текст -> *.txt|*.txt"));
}

// Odd files give a clear result: they load as lines, nothing is written.
TEST_F(FileCommands, OddFilesLoadWithoutHarm) {
    QByteArray binary;
    // 37 is odd, so multiplying by it modulo 256 reaches each byte value once in 256 steps; 4096
    // bytes hold each value 16 times, zeros and line ends included.
    for (int i = 0; i < 4096; ++i)
        binary += char((i * 37) & 0xFF);
    QByteArray big;
    const QByteArray line = "someone@example.org=correct horse battery staple\r\n";
    // A line is 50 bytes long, so the loop stops at exactly 52428800 bytes, which is 1048576 rows.
    while (big.size() < 50 * 1024 * 1024)
        big += line;
    const QByteArray longLine = "k=" + QByteArray(1024 * 1024, 'v') + "\r\nnext=1\r\n";
    // rows is the expected count, and -1 means that it is not checked. In nul.txt this load ends
    // at the zero, leaving "a=1" and "b=" as 2 rows, while the start-up reload keeps zeros inside
    // a line.
    struct Case {
        const char* name;
        QByteArray bytes;
        int rows;
    } cases[] = {
        {"binary.bin", binary, -1},
        {"nul.txt", QByteArray("a=1\r\nb=\0hidden\r\nc=3\r\n", 22), 2}, // the text ends at NUL
        {"big.txt", big, int(big.size() / line.size()) + (big.size() % line.size() ? 1 : 0)},
        {"long.txt", longLine, 2},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = files.write(c.name, c.bytes);
        kvtest::dialogs::queueAnswer(path);
        QTest::keyClick(frm_main, Qt::Key_O, Qt::ControlModifier);
        EXPECT_TRUE(shownErrors().isEmpty());
        if (c.rows >= 0) {
            EXPECT_EQ(frm_main->str_vernat->rowCountShown(), c.rows);
        }
        // Loading must not write to the file, whatever it contains.
        EXPECT_EQ(readBytes(path), c.bytes);
    }
    // The list still shows the last case, so long.txt has to stay last in the table. Its first
    // password must arrive uncut, all 1048576 characters of it.
    EXPECT_EQ(frm_main->str_vernat->cellText(1, 0).size(), 1024 * 1024);
}

// The stored language is applied to every window at start-up.
TEST_F(MainWindow, StartAppliesTheStoredLanguage) {
    start();
    // "Редактирование файла" and "Пароль при запуске" are not among the designed menu texts, so
    // they can come from the applied language alone.
    EXPECT_EQ(frm_main->N7->text(), QStringLiteral("Редактирование файла"));
    EXPECT_EQ(frm_main->N23->text(), QStringLiteral("Пароль при запуске"));
    EXPECT_EQ(frm_main->N4->text(), QStringLiteral("Добавить запись"));
    EXPECT_EQ(frm_main->SpeedButton4->toolTip(), QStringLiteral("Редактировать файл"));
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
}

TEST_F(MainWindow, EnglishIsAppliedWhenStored) {
    seedFirstRunSettings();
    setString("Lang", "en");
    start();
    EXPECT_EQ(frm_main->N1->title(), QStringLiteral("File"));
    EXPECT_EQ(frm_main->N7->text(), QStringLiteral("Edit file"));
    // The hint says "Save file", although the button runs File > New.
    EXPECT_EQ(frm_main->SpeedButton1->toolTip(), QStringLiteral("Save file"));
    EXPECT_EQ(frm_main->dlg_open.filter,
              QStringLiteral("All files -> *.*|*.*|Text files -> *.txt|*.txt"));
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Korvalind"));
}

// Each opener shows its window: the third button the editor, the fourth the
// Add record window, although their hints say otherwise.
TEST_F(MainWindow, EveryOpenerShowsItsWindow) {
    start();
    // A shortcut as the user presses it, in the main window once it has the keys.
    const auto keys = [](Qt::Key key, Qt::KeyboardModifiers mods) {
        return [=] {
            frm_main->activateWindow();
            EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
            QTest::keyClick(frm_main, key, mods);
        };
    };
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        const char* name;
        std::function<void()> open;
        QDialog* window;
    } openers[] = {
        {"Ctrl+A", keys(Qt::Key_A, Qt::ControlModifier), frm_add},
        {"SpeedButton4", [] { frm_main->SpeedButton4->click(); }, frm_add},
        {"tray N4", [] { frm_main->N4->trigger(); }, frm_add},
        {"Ctrl+R", keys(Qt::Key_R, Qt::ControlModifier), frm_redactor},
        {"SpeedButton3", [] { frm_main->SpeedButton3->click(); }, frm_redactor},
        {"Ctrl+F", keys(Qt::Key_F, Qt::ControlModifier), frm_options},
        {"Ctrl+Alt+S", keys(Qt::Key_S, ctrlAlt), frm_setpass},
        {"Help > About", [] { frm_main->N13->trigger(); }, frm_about},
    };
    for (const auto& o : openers) {
        SCOPED_TRACE(o.name);
        QWidget* shown = nullptr;
        whenModal([&] {
            shown = QApplication::activeModalWidget();
            shown->hide(); // closes it: its loop returns
        });
        o.open();
        EXPECT_EQ(shown, o.window);
    }
}

// The options' shortcuts flip their check marks, as a click on the item does;
// the language items take turns. (Always on top re-creates the window, which
// offscreen gets no focus back for the next key; the placement tests press it.)
TEST_F(MainWindow, OptionShortcutsFlipTheirMarks) {
    start();
    const Qt::KeyboardModifiers ctrlAlt = Qt::ControlModifier | Qt::AltModifier;
    const struct {
        QAction* item;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } options[] = {
        {frm_main->N21, Qt::Key_B, Qt::ControlModifier},
        {frm_main->N26, Qt::Key_C, ctrlAlt},
        {frm_main->N11, Qt::Key_M, ctrlAlt},
        {frm_main->N23, Qt::Key_L, ctrlAlt},
    };
    for (const auto& o : options) {
        SCOPED_TRACE(o.item->objectName().toStdString());
        const bool before = o.item->isChecked();
        for (bool expected : {!before, before}) {
            frm_main->activateWindow();
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
            QTest::keyClick(frm_main, o.key, o.mods);
            EXPECT_EQ(o.item->isChecked(), expected);
        }
    }
    QTest::keyClick(frm_main, Qt::Key_E, ctrlAlt);
    EXPECT_TRUE(frm_main->English1->isChecked());
    EXPECT_FALSE(frm_main->N20->isChecked());
    QTest::keyClick(frm_main, Qt::Key_R, ctrlAlt);
    EXPECT_TRUE(frm_main->N20->isChecked());
    EXPECT_FALSE(frm_main->English1->isChecked());
}

// After a dialog closes the main window neither reloads the list nor grows.
TEST_F(MainWindow, ClosingADialogRunsNoActivationAgain) {
    // Starts from a state that a repeated activation would spoil visibly: the reload would drop
    // the "|" row, and the button bar would add its 28 pixels again.
    startShowingAnEmptyLineWithTheButtonBar();
    const int height = kv::ui::outerSize(frm_main).height();
    whenModal([] { QTest::keyClick(QApplication::activeModalWidget(), Qt::Key_Escape); });
    QTest::keyClick(frm_main, Qt::Key_A, Qt::ControlModifier);
    // Lets the main window handle getting the activation back, the moment at which the routine
    // could run a second time.
    QApplication::processEvents();
    EXPECT_FALSE(frm_add->isVisible());
    EXPECT_EQ(listRows(), (QStringList{"a|1", "|", "b|2"}));
    EXPECT_EQ(kv::ui::outerSize(frm_main).height(), height);
}

// The window and its menus as designed, before the language is applied.
TEST_F(MainWindow, TheMenusShowTheirItemsInOrder) {
    // Stops at create(), because start() applies the stored language and would replace the
    // designed texts.
    create();
    EXPECT_EQ(frm_main->minimumSize(), frm_main->maximumSize()); // fixed size
    EXPECT_FALSE(frm_main->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(frm_main->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_EQ(frm_main->font().family(), QStringLiteral("MS Sans Serif"));
    // What each menu lists, as the user reads it ("-" a separator).
    const auto texts = [](const QMenu* menu) {
        QStringList out;
        for (const QAction* a : menu->actions())
            out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    };
    EXPECT_EQ(texts(frm_main->N1), (QStringList{"Открыть", "Новый", "Добавить запись", "-",
                                                "Редактировать", "-", "Выход"}));
    EXPECT_EQ(texts(frm_main->N16), (QStringList{"Путь к файлу", "Кнопки", "Очищать буфер обмена",
                                                 "Положение окна", "Защита", "Язык"}));
    EXPECT_EQ(texts(frm_main->N15), (QStringList{"Программа AlwaysOnTop", "Запоминать положение"}));
    EXPECT_EQ(texts(frm_main->N22), (QStringList{"На запуск", "-", "Задать пароль"}));
    EXPECT_EQ(texts(frm_main->N19), (QStringList{"Russian", "English"}));
    EXPECT_EQ(texts(frm_main->N10), (QStringList{"О..."}));
    EXPECT_EQ(texts(frm_main->TrayPopupMenu), (QStringList{"Добавить", "Показать", "-", "Выход"}));
    EXPECT_TRUE(frm_main->N9->font().bold());
    // The tray menu's default action is Exit; the bold font checked on N9 is set on that item
    // itself.
    EXPECT_EQ(frm_main->TrayPopupMenu->defaultAction(), frm_main->MenuItemExit);
    EXPECT_EQ(frm_main->str_vernat->model()->headerData(0, Qt::Horizontal).toString(),
              QStringLiteral("  Login"));
    EXPECT_EQ(frm_main->str_vernat->model()->headerData(1, Qt::Horizontal).toString(),
              QStringLiteral("  Pass"));
}

// With the bar on, its five buttons stand in one row below the list, inside
// the window: Open, New, Add record, Edit file, Exit.
TEST_F(MainWindow, TheButtonBarStandsBelowTheListInItsOrder) {
    seedFirstRunSettings();
    setInteger("Buttons", 1);
    start();
    // Listed in the order on the screen, from left to right, which is not the order of the numbers
    // in the names.
    const QList<QToolButton*> row{frm_main->SpeedButton2, frm_main->SpeedButton1,
                                  frm_main->SpeedButton4, frm_main->SpeedButton3,
                                  frm_main->SpeedButton5};
    const QRect client = frm_main->centralWidget()->rect();
    for (qsizetype i = 0; i < row.size(); ++i) {
        SCOPED_TRACE(row[i]->objectName().toStdString());
        EXPECT_TRUE(row[i]->isVisible());
        EXPECT_TRUE(client.contains(row[i]->geometry()));
        // QRect::bottom() is the last row inside the rectangle, so the list from 0 with height 247
        // has its bottom at 246, and the buttons at 249 lie clear of it.
        EXPECT_GT(row[i]->y(), frm_main->str_vernat->geometry().bottom());
        EXPECT_EQ(row[i]->y(), row[0]->y());
        if (i > 0) {
            // right() is the last column inside the button, so neighbours that touch pass and an
            // overlap of one pixel fails: a button at 0 with width 20 has right 19, and the next
            // may start at 20.
            EXPECT_GT(row[i]->x(), row[i - 1]->geometry().right());
        }
    }
}

// A settings file that is no registry file: said once, the file kept beside
// it under a dated name, and the run starts as a first run; nothing is
// written into the damaged bytes.
TEST_F(MainWindow, ADamagedSettingsFileIsKeptAsideAndSaidOnce) {
    // The length is passed because of the zero bytes inside. The letters REGED do occur, but not
    // at the start, so they must not make this count as a registry file.
    const QByteArray junk("\x1f\x8b\x08\x00garbage\x00REGED", 18);
    kvtest::writeBytes(kv::platform::hivePath(), junk);
    start();
    const QStringList kept = QDir(machine.path()).entryList({QStringLiteral("*.damaged")});
    // An assertion that ends the test, since kept[0] is read next and an empty list would be read
    // out of range.
    ASSERT_EQ(kept.size(), 1);
    const QString keptPath = machine.file(kept[0]);
    EXPECT_EQ(readBytes(keptPath), junk);
    ASSERT_EQ(shownErrors().size(), 1);
    EXPECT_EQ(shownErrors()[0], QStringLiteral("Файл настроек ") + kv::platform::hivePath() +
                                    QStringLiteral(" не удалось прочитать: это не файл реестра. "
                                                   "Он сохранён как ") +
                                    keptPath +
                                    QStringLiteral(", и программа начинает работу как при "
                                                   "первом запуске."));
    // The same six values that FirstRunStoresExactlyTheFirstRunValues lists one by one.
    EXPECT_EQ(programValues(hiveText()).size(), 6); // the first-run values, in a fresh file
    EXPECT_TRUE(readBytes(kv::platform::hivePath()).startsWith("REGEDIT4\r\n"));

    // Ends the first run completely, so that start() builds new windows and reads the fresh
    // settings file. The shown texts are cleared so that anything found afterwards belongs to the
    // second run.
    closeMain();
    kv::destroyWindowSet();
    kvtest::prompts::clearShown();
    start();
    EXPECT_TRUE(shownTexts().isEmpty());
    // The list of kept files is unchanged, so the second run set nothing aside and left the first
    // copy where it was.
    EXPECT_EQ(QDir(machine.path()).entryList({QStringLiteral("*.damaged")}), kept);
}
