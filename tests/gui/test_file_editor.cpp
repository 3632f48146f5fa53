// The File editor window, opened with Ctrl+R from the main window and driven by
// keyboard and mouse; the credential file on disk and the main list are checked.
#include "AppFixture.h"
#include "ScriptedPrompts.h"
#include "TestMachine.h"

#include "MainForm_.h"
#include "platform/FileAccess.h"
#include "redactor_.h"
#include "settings/Registry.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace kvtest;

namespace {

QString storedPath() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, false);
    return r.readString(QStringLiteral("FilePath"));
}

QString boxText() {
    return frm_redactor->mm_red->toPlainText();
}

void typeAtEnd(const QString& text) {
    QPlainTextEdit* box = frm_redactor->mm_red;
    box->setFocus();
    QTest::keyClick(box, Qt::Key_End, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

} // namespace

class FileEditor : public AppFixture {
protected:
    void TearDown() override {
        kvtest::failWritesAfter(-1);
        kvtest::setLargestText(0);
        AppFixture::TearDown();
    }

    // Ctrl+R in the main window, the steps inside the editor, then Cancel if the
    // steps left it open. True when the steps ran.
    static bool inEditor(const std::function<void()>& steps) {
        return inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                Qt::ControlModifier, steps);
    }
};

struct LineBreakCase {
    const char* name;
    QByteArray before;
    QString shown; // as the box's plain text gives it
    QByteArray after;
};

class FileEditorLineBreaks : public FileEditor,
                             public ::testing::WithParamInterface<LineBreakCase> {};

// OK with nothing typed stores every line break as CR LF and adds none at the end.
TEST_P(FileEditorLineBreaks, OkWithNothingTypedStoresCrLf) {
    const LineBreakCase& c = GetParam();
    startWithFile(c.before);
    ASSERT_TRUE(inEditor([&] {
        EXPECT_EQ(boxText(), c.shown);
        click(frm_redactor->btn_close);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), c.after);
    EXPECT_TRUE(shownErrors().isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FileEditorLineBreaks,
    ::testing::Values(LineBreakCase{"LoneLf", "[Mail]\nbob=1\nann=2\n", "[Mail]\nbob=1\nann=2\n",
                                    "[Mail]\r\nbob=1\r\nann=2\r\n"},
                      LineBreakCase{"LoneCr", "a=1\rb=2", "a=1\nb=2", "a=1\r\nb=2"},
                      LineBreakCase{"Mixed", "a\r\nb\rc\nd", "a\nb\nc\nd", "a\r\nb\r\nc\r\nd"},
                      LineBreakCase{"CrLfKept", "a=1\r\n\r\nb=2", "a=1\n\nb=2", "a=1\r\n\r\nb=2"},
                      LineBreakCase{"EmptyFile", "", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FileEditor, OkReloadsTheMainListFromTheFile) {
    startWithFile("a=1\n");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("b=2");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(credBytes(), QByteArray("a=1\r\nb=2"));
    EXPECT_EQ(listRows(), (QStringList{"a|1", "b|2"}));
    EXPECT_EQ(storedPath(), cred);
}

// Bytes that are no text of the code page, a no-break space and the Unicode
// line and paragraph separators come back as they were.
TEST_F(FileEditor, BytesThatDoNotDecodeSurviveAnUnchangedSave) {
    const QByteArray odd(
        "\xff\xfe=x\r\nok=\xe9t\xc3\xa9\r\n\xe2\x80\xa9p\xc2\xa0q\xe2\x80\xa8r\x80");
    startWithFile(odd);
    ASSERT_TRUE(inEditor([] { click(frm_redactor->btn_close); }));
    EXPECT_EQ(credBytes(), odd);
}

TEST_F(FileEditor, BytesThatDoNotDecodeSurviveAnEdit) {
    const QByteArray odd("x=\xff\xfe\r\nok=\xe9t\xc3\xa9\r\np\xc2\xa0q\xe2\x80\xa8r\x80");
    startWithFile(odd);
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("Z");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(credBytes(), odd + "Z");
}

TEST_F(FileEditor, OpenThenOkWritesTheOtherFilesTextIntoTheCredentialFile) {
    startWithFile("old=1\r\n");
    const QString other = files.write("other.txt", "x=1\ny=2");
    kvtest::dialogs::queueAnswer(other);
    ASSERT_TRUE(inEditor([] {
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "x=1\ny=2");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(kvtest::dialogs::lastExecuted(), &frm_main->dlg_open);
    EXPECT_EQ(credBytes(), QByteArray("x=1\r\ny=2"));
    EXPECT_EQ(readBytes(other), QByteArray("x=1\ny=2"));
    EXPECT_EQ(storedPath(), cred);
    EXPECT_EQ(listRows(), (QStringList{"x|1", "y|2"}));
}

TEST_F(FileEditor, OpenThenCancelWritesNothing) {
    startWithFile("old=1\n");
    kvtest::dialogs::queueAnswer(files.write("other.txt", "x=1"));
    ASSERT_TRUE(inEditor([] {
        click(frm_redactor->dlg_open_r);
        click(frm_redactor->btn_cencel);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray("old=1\n"));
    EXPECT_EQ(listRows(), QStringList{"old|1"});
}

TEST_F(FileEditor, OpenDialogCancelledLeavesTheText) {
    startWithFile("a=1");
    kvtest::dialogs::queueAnswer(std::nullopt);
    const int before = kvtest::dialogs::executedCount();
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("2");
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "a=12");
    }));
    EXPECT_EQ(kvtest::dialogs::executedCount(), before + 1);
}

TEST_F(FileEditor, OpenOfAnUnreadableFileKeepsTheText) {
    startWithFile("a=1");
    const QString missing = files.file("missing.txt");
    kvtest::dialogs::queueAnswer(missing);
    ASSERT_TRUE(inEditor([&] {
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "a=1");
        EXPECT_TRUE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + missing});
}

// The same text after the line breaks are made CR LF is no change.
TEST_F(FileEditor, OpenOfTheSameTextRaisesNoChange) {
    startWithFile("a=1\r\nb=2");
    kvtest::dialogs::queueAnswer(files.write("same.txt", "a=1\nb=2"));
    ASSERT_TRUE(inEditor([] {
        QSignalSpy changes(frm_redactor->mm_red, &QPlainTextEdit::textChanged);
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(changes.count(), 0);
    }));
}

TEST_F(FileEditor, TypedTextIsGoneAfterCancelAndTheFileStays) {
    startWithFile("a=1\n");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("typed");
        click(frm_redactor->btn_cencel);
    }));
    EXPECT_EQ(credBytes(), QByteArray("a=1\n"));
    ASSERT_TRUE(inEditor([] { EXPECT_EQ(boxText(), "a=1\n"); }));
}

// A line far wider than the box, with no blank to break at, wraps at the edge;
// a key typed at its end goes into that line, and OK writes no break where it
// wrapped. The next opening's short lines show as before.
TEST_F(FileEditor, ALongLineWrapsAtTheEdgeAndTypingStaysInIt) {
    const QByteArray longLine = "k=" + QByteArray(20000, 'Q');
    startWithFile("[S]\r\n" + longLine + "\r\nnext=1\r\n");
    ASSERT_TRUE(inEditor([] {
        QPlainTextEdit* box = frm_redactor->mm_red;
        EXPECT_EQ(box->horizontalScrollBar()->maximum(), 0);
        const QTextBlock line = box->document()->findBlockByNumber(1);
        ASSERT_TRUE(line.layout());
        EXPECT_GT(line.layout()->lineCount(), 100);
        for (int i = 0; i < line.layout()->lineCount(); ++i)
            EXPECT_LE(line.layout()->lineAt(i).naturalTextWidth(), box->viewport()->width());
        box->setFocus();
        QTextCursor end(line);
        end.movePosition(QTextCursor::EndOfBlock);
        box->setTextCursor(end);
        QTest::keyClicks(box, "xy");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(credBytes(), "[S]\r\n" + longLine + "xy\r\nnext=1\r\n");

    files.write(
        "creds.txt",
        "[S]\r\nlogin=a few words in a line too wide for the box wrap at the blanks between "
        "them\r\n");
    ASSERT_TRUE(inEditor([] {
        QPlainTextEdit* box = frm_redactor->mm_red;
        const QTextBlock line = box->document()->findBlockByNumber(1);
        ASSERT_TRUE(line.layout());
        ASSERT_GT(line.layout()->lineCount(), 1);
        // Each visual line after the first starts at a word.
        for (int i = 1; i < line.layout()->lineCount(); ++i)
            EXPECT_EQ(line.text().at(line.layout()->lineAt(i).textStart() - 1), u' ');
    }));
}

TEST_F(FileEditor, SaveButtonIsEnabledByTheFirstChangeAndStaysEnabled) {
    startWithFile("");
    ASSERT_TRUE(inEditor([] {
        EXPECT_FALSE(frm_redactor->btn_save->isEnabled()); // an empty file changes nothing
        typeAtEnd("x");
        EXPECT_TRUE(frm_redactor->btn_save->isEnabled());
    }));
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(boxText(), "");
        EXPECT_TRUE(frm_redactor->btn_save->isEnabled());
        click(frm_redactor->btn_save); // no action of its own
        EXPECT_TRUE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray());
}

TEST_F(FileEditor, LoadOfANonEmptyFileEnablesTheSaveButton) {
    startWithFile("a=1");
    ASSERT_TRUE(inEditor([] { EXPECT_TRUE(frm_redactor->btn_save->isEnabled()); }));
}

TEST_F(FileEditor, EmptyFilePathOpensEmptyAndOkCannotCreateTheFile) {
    startWithPath(QString());
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(boxText(), "");
        typeAtEnd("a=1");
        click(frm_redactor->btn_close);
        EXPECT_TRUE(frm_redactor->isVisible());
        EXPECT_EQ(boxText(), "a=1");
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Cannot create file "});
    EXPECT_EQ(listRows(), QStringList{"|"});
}

// A file that did not load at this opening is never overwritten with the box.
TEST_F(FileEditor, OkAfterAFailedLoadReportsItAgainAndWritesNothing) {
    const QString path = files.file("unreadable");
    QDir().mkpath(path); // there, but it cannot be read as a file
    startWithPath(path);
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(boxText(), "");
        typeAtEnd("a=1");
        click(frm_redactor->btn_close);
        EXPECT_TRUE(frm_redactor->isVisible());
    }));
    const QString failure = "Cannot open file " + path;
    EXPECT_EQ(shownErrors(), (QStringList{failure, failure}));
    EXPECT_TRUE(QFileInfo(path).isDir());
}

// A credential file that is not there has nothing to lose: OK creates it.
TEST_F(FileEditor, OkCreatesAMissingCredentialFile) {
    const QString path = files.file("gone.txt");
    startWithPath(path);
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("a=1");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + path});
    EXPECT_EQ(kvtest::readBytes(path), QByteArray("a=1"));
    EXPECT_EQ(listRows(), QStringList{"a|1"});
}

TEST_F(FileEditor, TooLargeAFileIsNotLoadedAndNotOverwritten) {
    kvtest::setLargestText(8);
    startWithFile("a=123456789");
    ASSERT_TRUE(inEditor([] {
        EXPECT_EQ(boxText(), "");
        click(frm_redactor->btn_close);
        EXPECT_TRUE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(shownErrors(),
              (QStringList{"Text exceeds memo capacity", "Text exceeds memo capacity"}));
    EXPECT_EQ(credBytes(), QByteArray("a=123456789"));
}

TEST_F(FileEditor, TooLargeATextFromOpenKeepsTheBox) {
    kvtest::setLargestText(8);
    startWithFile("a=1");
    kvtest::dialogs::queueAnswer(files.write("big.txt", "b=123456789"));
    ASSERT_TRUE(inEditor([] {
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "a=1");
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Text exceeds memo capacity"});
}

// The capacity counts the file's bytes before it is read and the box's
// characters after (a lone LF becomes CR LF, two characters).
TEST_F(FileEditor, OpenChecksTheSizeAndTheTextAgainstTheCapacity) {
    const struct {
        const char* name;
        QByteArray bytes;
        bool loads;
    } cases[] = {
        {"justFits", "a=123456", true},
        {"oneByteMore", "a=1234567", false},
        {"lineBreaksGrowPastIt", "\n\n\n\n\n", false},
        {"empty", "", true},
    };
    kvtest::setLargestText(8);
    startWithFile("x=1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::prompts::clearShown();
        kvtest::dialogs::queueAnswer(files.write(QStringLiteral("open.txt"), c.bytes));
        QString shown;
        ASSERT_TRUE(inEditor([&] {
            click(frm_redactor->dlg_open_r);
            shown = boxText();
        }));
        if (c.loads) {
            EXPECT_EQ(shown, QString::fromLatin1(c.bytes));
            EXPECT_TRUE(shownErrors().isEmpty());
        } else {
            EXPECT_EQ(shown, "x=1");
            EXPECT_EQ(shownErrors(), QStringList{"Text exceeds memo capacity"});
        }
    }
}

static long peakResidentKiB() {
    struct rusage u {};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// A file of a gigabyte (sparse: it takes no room on disk) is refused from its
// size: it is not read, so the memory the process has used does not grow by
// anything near its size; the box keeps its text.
TEST_F(FileEditor, AFileLargerThanTheCapacityIsRefusedWithoutReadingIt) {
    const QString big = files.path() + QStringLiteral("/big.txt");
    {
        QFile f(big);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(qint64(1) << 30));
    }
    startWithFile("x=1");
    const long before = peakResidentKiB();
    kvtest::dialogs::queueAnswer(big);
    ASSERT_TRUE(inEditor([] {
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "x=1");
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Text exceeds memo capacity"});
    EXPECT_LT(peakResidentKiB() - before, 64 * 1024);
}

// What is not an ordinary file is refused at once, before anything is read:
// a pipe without a writer would block for good, a device would never end.
TEST_F(FileEditor, OpenRefusesWhatIsNotAnOrdinaryFileAtOnce) {
    const QString pipe = files.path() + QStringLiteral("/pipe");
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    const QString folder = files.path() + QStringLiteral("/folder");
    ASSERT_TRUE(QDir().mkpath(folder));
    startWithFile("x=1");
    for (const QString& path : {pipe, folder, QStringLiteral("/dev/zero")}) {
        SCOPED_TRACE(path.toStdString());
        kvtest::prompts::clearShown();
        kvtest::dialogs::queueAnswer(path);
        ASSERT_TRUE(inEditor([] {
            click(frm_redactor->dlg_open_r);
            EXPECT_EQ(boxText(), "x=1");
        }));
        EXPECT_EQ(shownErrors(), QStringList{"Cannot open file " + path});
    }
}

TEST_F(FileEditor, WriteFailingPartWayLeavesTheOldFile) {
    startWithFile("a=1\r\nb=2\r\n");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("c=3");
        kvtest::failWritesAfter(4);
        click(frm_redactor->btn_close);
        EXPECT_TRUE(frm_redactor->isVisible());
        EXPECT_EQ(boxText(), "a=1\nb=2\nc=3");
    }));
    EXPECT_EQ(shownErrors(), QStringList{"Stream write error"});
    EXPECT_EQ(credBytes(), QByteArray("a=1\r\nb=2\r\n"));
    EXPECT_EQ(listRows(), (QStringList{"a|1", "b|2"}));
}

TEST_F(FileEditor, KeysEnterStartsALineEscOnlyFromAButton) {
    startWithFile("a=1");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("");
        QTest::keyClick(frm_redactor->mm_red, Qt::Key_Return);
        QTest::keyClicks(frm_redactor->mm_red, "b=2");
        QTest::keyClick(frm_redactor->mm_red, Qt::Key_Escape);
        EXPECT_TRUE(frm_redactor->isVisible());
        EXPECT_EQ(boxText(), "a=1\nb=2");

        QTest::keyClick(frm_redactor->mm_red, Qt::Key_Tab); // Tab leaves the box
        EXPECT_EQ(frm_redactor->focusWidget(), frm_redactor->btn_close);
        QTest::keyClick(frm_redactor->btn_close, Qt::Key_Escape); // presses Cancel
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray("a=1"));
}

TEST_F(FileEditor, EnterOnAFocusedButtonPressesIt) {
    startWithFile("a=1");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("2");
        frm_redactor->btn_close->setFocus();
        QTest::keyClick(frm_redactor->btn_close, Qt::Key_Return);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray("a=12"));
}

TEST_F(FileEditor, OpensAtTheTopRightCornerAsWideAsTheMainWindow) {
    seedFirstRunSettings();
    setInteger("Position", 1);
    setInteger("PosX", 40);
    setInteger("PosY", 30);
    start();
    const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
    ASSERT_TRUE(inEditor([&] {
        // The frame appears shortly after the window is mapped.
        (void)QTest::qWaitFor(
            [] {
                return kv::ui::outerSize(frm_redactor).width() ==
                       kv::ui::outerSize(frm_main).width();
            },
            1000);
        const int width = kv::ui::outerSize(frm_redactor).width();
        EXPECT_EQ(width, kv::ui::outerSize(frm_main).width());
        EXPECT_EQ(kv::ui::outerLeft(frm_redactor), screenWidth - width);
        EXPECT_EQ(kv::ui::outerTop(frm_redactor), 0);
        EXPECT_EQ(frm_redactor->windowTitle(), "Редактирование файла");
        EXPECT_EQ(frm_redactor->panel->height(), 65);
        EXPECT_EQ(frm_redactor->mm_red->height(), frm_redactor->height() - 65);
    }));
    EXPECT_EQ(kv::ui::outerLeft(frm_main), 40); // the main window stays where it stood
    EXPECT_EQ(frm_redactor->parentWidget(), frm_main);
}

// Shift+Enter is a line break like Enter: the file gets two lines.
TEST_F(FileEditor, ShiftEnterStartsANewLineInTheFile) {
    startWithFile("");
    ASSERT_TRUE(inEditor([] {
        typeAtEnd("a=1");
        QTest::keyClick(frm_redactor->mm_red, Qt::Key_Return, Qt::ShiftModifier);
        typeAtEnd("b=2");
        click(frm_redactor->btn_close);
    }));
    EXPECT_EQ(credBytes(), QByteArray("a=1\r\nb=2"));
    EXPECT_EQ(listRows(), (QStringList{"a|1", "b|2"}));
}

// After a failed load the box holds the file the user opened: OK writes it.
TEST_F(FileEditor, OpenAfterAFailedLoadLetsOkWrite) {
    kvtest::setLargestText(8);
    startWithFile("a=123456789");
    kvtest::dialogs::queueAnswer(files.write("other.txt", "o=2"));
    ASSERT_TRUE(inEditor([] {
        click(frm_redactor->dlg_open_r);
        EXPECT_EQ(boxText(), "o=2");
        click(frm_redactor->btn_close);
        EXPECT_FALSE(frm_redactor->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray("o=2"));
    EXPECT_EQ(shownErrors(), QStringList{"Text exceeds memo capacity"});
}
