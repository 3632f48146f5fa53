// The Add record window, opened with Ctrl+A from the main window and driven by
// keyboard and mouse; the file on disk and the main list are what is checked.
#include "AddWindowSteps.h"

#include "ScriptedPrompts.h"
#include "settings/Registry.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QTest>

using namespace kvtest;

// Drives the Add record window by keys and clicks and compares the bytes left in the credentials
// file and the rows of the main list with exact expectations. A test starts the program with a
// prepared file or path, then passes its steps as a lambda to inAddWindow, which runs them while
// the window is open. The windows are reached through frm_main and frm_add, so start-up has to
// come first. The FilePath setting is shared state: changing it between two openings redirects the
// next write without a restart.
class AddRecord : public AppFixture {};

// One write: the file bytes before, the three typed fields and the exact bytes after. The after
// text must end each line with CR LF, since the test derives the number of list rows from it.
struct RecordCase {
    const char* name;
    QByteArray before;
    QString section, login, pass;
    QByteArray after;
};

class AddRecordWrites : public AddRecord, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(AddRecordWrites, OkWritesTheRecordAndReloadsTheList) {
    const RecordCase& c = GetParam();
    startWithFile(c.before);
    ASSERT_TRUE(inAddWindow([&] {
        typeRecord(c.section, c.login, c.pass);
        click(frm_add->btn_close);
        EXPECT_FALSE(frm_add->isVisible());
    }));
    EXPECT_EQ(credBytes(), c.after);
    // Rows have the form login|password. Typing ALICE over a stored Alice gives the row
    // "Alice|new", which only a comparison without case can find.
    EXPECT_TRUE(
        listRows().contains(c.login + '|' + c.pass, Qt::CaseInsensitive)); // stored spelling
    // Headers and records take one row each: the first case ends with two headers and three
    // records, so five CR LF pairs and five rows.
    EXPECT_EQ(listRows().size(), QString::fromLatin1(c.after).count(QLatin1String("\r\n")));
    EXPECT_TRUE(shownErrors().isEmpty());
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray()); // only the Add section window adds names
}

// Section and login are matched without regard to case, and the login only within its section:
// mAIL finds [Mail], ALICE replaces the Alice there, and alice under [Bank] stays 1. A password
// may hold an equals sign, so p=w is stored as me=p=w and listed as me|p=w. Blanks are part of a
// name: " Mail " makes the header [ Mail ].
INSTANTIATE_TEST_SUITE_P(
    Cases, AddRecordWrites,
    ::testing::Values(RecordCase{"LoginInAnotherCaseReplacedKeepingItsSpelling",
                                 "[Mail]\r\nAlice=old\r\nbob=x\r\n[Bank]\r\nalice=1\r\n", "mAIL",
                                 "ALICE", "new",
                                 "[Mail]\r\nAlice=new\r\nbob=x\r\n[Bank]\r\nalice=1\r\n"},
                      RecordCase{"NewLoginAtTheEndOfItsSection",
                                 "[Mail]\r\nbob=x\r\n[Bank]\r\nn=1\r\n", "Mail", "carol", "c",
                                 "[Mail]\r\nbob=x\r\ncarol=c\r\n[Bank]\r\nn=1\r\n"},
                      RecordCase{"NewSectionAtTheEndOfTheFile", "[Mail]\r\nbob=x\r\n", "Work", "me",
                                 "p=w", "[Mail]\r\nbob=x\r\n[Work]\r\nme=p=w\r\n"},
                      RecordCase{"EmptyPasswordLeavesTheEqualsSign", "[Mail]\r\nbob=x\r\n", "Mail",
                                 "bob", "", "[Mail]\r\nbob=\r\n"},
                      RecordCase{"BlanksArePassedAsTyped", "", " Mail ", " bob ", " pw ",
                                 "[ Mail ]\r\n bob = pw \r\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddRecord, MissingFileInAnExistingFolderIsCreatedForItsOwnerOnly) {
    cred = files.file(QStringLiteral("new.txt"));
    startWithPath(cred);
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Mail", "bob", "pw");
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nbob=pw\r\n"));
    // The mask keeps the user, group and other bits and drops Qt's separate owner bits (0x7000).
    // The result must be exactly 0x0400 | 0x0200, so a single permission for group or others fails
    // the test.
    EXPECT_EQ(QFileInfo(cred).permissions() & 0x0777, QFile::ReadUser | QFile::WriteUser);
    EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "bob|pw"}));
    EXPECT_TRUE(shownErrors().isEmpty());
}

// Apply and OK both write the record. The second write finds the login already there and replaces
// its line with the same text, so the file ends with one bob line rather than two.
TEST_F(AddRecord, ApplyWritesAndStaysOpenThenOkWritesTheSameLineAgain) {
    startWithFile("[Mail]\r\nann=a\r\n");
    ASSERT_TRUE(inAddWindow([this] {
        typeRecord("Mail", "bob", "1");
        ASSERT_TRUE(frm_add->btn_rec->isEnabled());
        click(frm_add->btn_rec);
        EXPECT_TRUE(frm_add->isVisible());
        EXPECT_FALSE(frm_add->btn_rec->isEnabled());
        EXPECT_EQ(frm_add->cmb_section->currentText(), "Mail");
        EXPECT_EQ(frm_add->ed_name->text(), "bob");
        EXPECT_EQ(frm_add->ed_pass->text(), "1");
        EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nann=a\r\nbob=1\r\n"));
        EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "ann|a", "bob|1"}));
        click(frm_add->btn_close);
        EXPECT_FALSE(frm_add->isVisible());
    }));
    EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nann=a\r\nbob=1\r\n"));
}

TEST_F(AddRecord, ApplyTwiceEntersTwoRecords) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Mail", "bob", "1");
        click(frm_add->btn_rec);
        // Ctrl+A selects the old login so that carol replaces it; otherwise the new keys would be
        // added to bob. Section and password are left as they were, which is why the second record
        // is carol=1 under the same header.
        QTest::keyClick(frm_add->ed_name, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(frm_add->ed_name, "carol");
        EXPECT_TRUE(frm_add->btn_rec->isEnabled());
        click(frm_add->btn_rec);
    }));
    EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nbob=1\r\ncarol=1\r\n"));
    EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "bob|1", "carol|1"}));
}

// After Apply, by the mouse or by the keys, the next login typed replaces the last one.
TEST_F(AddRecord, AfterApplyTheNextLoginIsTypedOverTheLast) {
    startWithFile("");
    for (const bool byKeys : {false, true}) {
        ASSERT_TRUE(inAddWindow([byKeys] {
            // QApplication::focusWidget() is null unless a window of the program is active, and
            // the typing below depends on it.
            ASSERT_TRUE(QTest::qWaitForWindowActive(frm_add));
            typeRecord("Mail", "bob", "1");
            if (byKeys) {
                // Puts the focus on the button as tabbing would, so Space presses it and the focus
                // starts away from the name box.
                frm_add->btn_rec->setFocus(Qt::TabFocusReason);
                QTest::keyClick(frm_add->btn_rec, Qt::Key_Space);
            } else {
                click(frm_add->btn_rec);
            }
            ASSERT_FALSE(frm_add->btn_rec->isEnabled());
            // The keys go to whichever widget has the focus, not to ed_name directly. The text is
            // "carol" only if Apply moved the focus to the name box and selected its contents;
            // with focus but no selection, "bob" would still be part of it.
            QTest::keyClicks(QApplication::focusWidget(), "carol");
            EXPECT_EQ(frm_add->ed_name->text(), "carol") << (byKeys ? "keys" : "mouse");
        }));
    }
}

// Apply follows the two boxes, but only when the name box changes.
TEST_F(AddRecord, ApplyIsEnabledByChangesOfTheNameBox) {
    startWithFile("");
    struct Step {
        const char* what;
        std::function<void()> act;
        bool applyEnabled;
    };
    // The steps run in one window and build on each other, so their order matters. Apply is worked
    // out when the name changes: it is on if either box has text at that moment. Hence a password
    // typed alone leaves it off, while erasing the name with "p" still in the password box leaves
    // it on.
    const std::vector<Step> steps{
        {"just opened", [] {}, false},
        {"name typed", [] { QTest::keyClicks(frm_add->ed_name, "b"); }, true},
        {"name erased", [] { QTest::keyClick(frm_add->ed_name, Qt::Key_Backspace); }, false},
        {"only a password typed", [] { QTest::keyClicks(frm_add->ed_pass, "p"); }, false},
        {"name typed again", [] { QTest::keyClicks(frm_add->ed_name, "b"); }, true},
        {"name erased, password left", [] { QTest::keyClick(frm_add->ed_name, Qt::Key_Backspace); },
         true},
        {"section typed", [] { QTest::keyClicks(frm_add->cmb_section->lineEdit(), "S"); }, true},
        {"name typed, applied",
         [] {
             QTest::keyClicks(frm_add->ed_name, "b");
             click(frm_add->btn_rec);
         },
         false},
        {"password typed after Apply", [] { QTest::keyClicks(frm_add->ed_pass, "q"); }, false},
    };
    ASSERT_TRUE(inAddWindow([&] {
        for (const Step& s : steps) {
            s.act();
            EXPECT_EQ(frm_add->btn_rec->isEnabled(), s.applyEnabled) << s.what;
        }
        click(frm_add->btn_close); // OK is always there and writes
    }));
    // Apply wrote b=p; the q typed afterwards made the password pq, and OK replaced the line
    // although Apply was disabled.
    EXPECT_EQ(credBytes(), QByteArray("[S]\r\nb=pq\r\n"));
}

TEST_F(AddRecord, ReopeningEmptiesTheBoxesAndKeepsTheSection) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Mail", "bob", "secret");
        click(frm_add->btn_close);
    }));
    const QString other = files.write(QStringLiteral("other.txt"), "");
    // The setting changes while the window is closed; the next opening has to take up the new path
    // for both the label and the write.
    setString(QStringLiteral("FilePath"), other);
    ASSERT_TRUE(inAddWindow([] {
        EXPECT_EQ(frm_add->ed_name->text(), "");
        EXPECT_EQ(frm_add->ed_pass->text(), "");
        EXPECT_EQ(frm_add->cmb_section->currentText(), "Mail");
        EXPECT_EQ(frm_add->lb_file->text(), "other.txt");
        EXPECT_FALSE(frm_add->btn_rec->isEnabled()); // both boxes are empty
        QTest::keyClicks(frm_add->ed_name, "ann");
        click(frm_add->btn_close);
    }));
    // No password was typed this time, so ann= also shows that the old secret did not linger
    // behind the emptied box.
    EXPECT_EQ(readBytes(other), QByteArray("[Mail]\r\nann=\r\n"));
    EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nbob=secret\r\n"));
}

TEST_F(AddRecord, FileLabelShowsTheFileNamePart) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        EXPECT_EQ(frm_add->lb_file->text(), "creds.txt");
        EXPECT_EQ(frm_add->lb_file->pos(), QPoint(7, 24));
        EXPECT_GT(frm_add->lb_file->width(), 0);
    }));
    setString(QStringLiteral("FilePath"), QString());
    ASSERT_TRUE(inAddWindow([] { EXPECT_EQ(frm_add->lb_file->text(), ""); }));
}

TEST_F(AddRecord, CancelAndEscWriteNothing) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Cancel", [] { click(frm_add->btn_cencel); }},
        {"Esc in the name box", [] { QTest::keyClick(frm_add->ed_name, Qt::Key_Escape); }},
    };
    startWithFile("[Mail]\r\nbob=x\r\n");
    for (const auto& way : ways) {
        const char* what = way.first;
        const auto& close = way.second;
        ASSERT_TRUE(inAddWindow([&] {
            typeRecord("Mail", "bob", "new");
            close();
            EXPECT_FALSE(frm_add->isVisible()) << what;
        }));
        EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nbob=x\r\n")) << what;
        EXPECT_EQ(frm_add->ed_name->text(), "bob") << what; // kept until the next opening
    }
}

TEST_F(AddRecord, EnterInABoxDoesNotWrite) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([this] {
        typeRecord("Mail", "bob", "x");
        QTest::keyClick(frm_add->ed_pass, Qt::Key_Return);
        EXPECT_TRUE(frm_add->isVisible());
        EXPECT_EQ(credBytes(), QByteArray());
    }));
}

TEST_F(AddRecord, WriteIntoAMissingFolderIsReportedAndTheWindowStaysOpen) {
    const QString path = files.path() + "/no such folder/creds.txt";
    // The message is the fixed text followed by the path as set, so an empty path leaves it ending
    // in a blank.
    const std::vector<std::pair<QString, QString>> paths{
        {path, "Unable to write to " + path},
        {QString(), "Unable to write to "},
    };
    for (const auto& entry : paths) {
        const QString& filePath = entry.first;
        const QString& message = entry.second;
        // The program is started once, on the first pass; after that only the setting changes,
        // which the next opening picks up.
        if (!frm_main)
            startWithPath(filePath);
        setString(QStringLiteral("FilePath"), filePath);
        const QStringList rowsBefore = listRows();
        // Forgets earlier messages so that the comparison below, with exactly one entry, counts
        // this attempt alone.
        kvtest::prompts::clearShown();
        ASSERT_TRUE(inAddWindow([&] {
            typeRecord("Mail", "bob", "pw");
            click(frm_add->btn_close);
            EXPECT_TRUE(frm_add->isVisible());
            EXPECT_EQ(frm_add->ed_name->text(), "bob");
            EXPECT_EQ(frm_add->ed_pass->text(), "pw");
            EXPECT_TRUE(frm_add->btn_rec->isEnabled()); // Apply unchanged
        }));
        EXPECT_EQ(shownErrors(), QStringList{message});
        EXPECT_EQ(listRows(), rowsBefore);
    }
    EXPECT_FALSE(QFileInfo::exists(files.path() + "/no such folder"));
}

// Fields that would break the file are refused by the writer with its own
// message, in the language the windows show; nothing is written.
TEST_F(AddRecord, FieldThatWouldBreakTheFileIsRefused) {
    struct FieldCase {
        QString section, login;
        QString english, russian;
    };
    const std::vector<FieldCase> cases{
        {"", "bob", "The section name is empty", "Не указано имя секции"},
        {"Mail", "", "The login is empty", "Не указано имя"},
        {"Mail", "a=b", "The login must not hold a line break, a zero character or \"=\"",
         "Имя не должно содержать перевод строки, нулевой символ или «=»"},
        {"a]b", "bob", "The section name must not hold a line break, a zero character or \"]\"",
         "Имя секции не должно содержать перевод строки, нулевой символ или «]»"},
    };
    startWithFile("[Mail]\r\nbob=x\r\n");
    for (const bool english : {false, true}) {
        if (english) {
            ASSERT_TRUE(activateMain());
            QTest::keyClick(frm_main, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
            ASSERT_TRUE(frm_main->English1->isChecked());
        }
        for (const FieldCase& c : cases) {
            const QString message = english ? c.english : c.russian;
            kvtest::prompts::clearShown();
            ASSERT_TRUE(inAddWindow([&] {
                typeRecord(c.section, c.login, "pw");
                click(frm_add->btn_close);
                EXPECT_TRUE(frm_add->isVisible()) << message.toStdString();
            }));
            EXPECT_EQ(shownErrors(), QStringList{message});
            EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nbob=x\r\n"));
        }
    }
}

TEST_F(AddRecord, WindowKindAndLayout) {
    startWithFile("");
    EXPECT_EQ(frm_add->parentWidget(), nullptr); // no owner: a taskbar button of its own
    const Qt::WindowFlags f = frm_add->windowFlags();
    EXPECT_TRUE(f & Qt::WindowStaysOnTopHint);
    EXPECT_TRUE(f & Qt::WindowTitleHint);
    EXPECT_FALSE(f & (Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                      Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(frm_add->objectName(), "frm_add");
    EXPECT_EQ(frm_add->windowTitle(), "Добавить запись");
    EXPECT_EQ(frm_add->minimumSize(), QSize(224, 172));
    EXPECT_EQ(frm_add->maximumSize(), QSize(224, 172));
    EXPECT_EQ(frm_add->ed_name->geometry(), QRect(56, 80, 153, 21));
    EXPECT_EQ(frm_add->cmb_section->geometry(), QRect(56, 48, 129, 21));
    EXPECT_EQ(frm_add->btn_close->geometry(), QRect(80, 144, 65, 20));
    EXPECT_EQ(frm_add->btn_addsec->text(), "[...]");
    EXPECT_TRUE(frm_add->cmb_section->isEditable());
    ASSERT_TRUE(inAddWindow([] {
        EXPECT_EQ(QApplication::activeModalWidget(), frm_add);
        EXPECT_EQ(frm_add->windowModality(), Qt::ApplicationModal);
        EXPECT_EQ(frm_add->size(), QSize(224, 172));
        EXPECT_EQ(frm_add->ed_pass->echoMode(), QLineEdit::Normal);
    }));
}

TEST_F(AddRecord, TabGoesThroughTheControlsInTheirOrder) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        // The keys go to the window once it is the active one.
        ASSERT_TRUE(QTest::qWaitForWindowActive(frm_add));
        frm_add->ed_name->setFocus();
        ASSERT_TRUE(
            QTest::qWaitFor([] { return QApplication::focusWidget() == frm_add->ed_name; }));
        const std::vector<QWidget*> order{frm_add->ed_pass,    frm_add->btn_close,
                                          frm_add->btn_cencel, frm_add->cmb_section,
                                          frm_add->btn_addsec, frm_add->ed_name};
        for (QWidget* next : order) { // Apply is skipped while it is disabled
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QWidget* focus = QApplication::focusWidget();
            EXPECT_TRUE(focus == next || focus->parentWidget() == next)
                << next->objectName().toStdString();
        }
    }));
}

TEST_F(AddRecord, SharesTheTopLeftCornerWithTheMainWindowAsItStoodAtStartUp) {
    // The settings must be in place before start(), because the main window takes its position
    // from them at start-up.
    seedFirstRunSettings();
    setString(QStringLiteral("FilePath"), QString());
    kv::settings::Registry r;
    r.openKey(kv::settings::kProgramKey, true);
    r.writeBool(QStringLiteral("Position"), true);
    setInteger(QStringLiteral("PosX"), 130);
    setInteger(QStringLiteral("PosY"), 70);
    start();
    const auto corner = [](const QWidget* w) {
        return QPoint(kv::ui::outerLeft(w), kv::ui::outerTop(w));
    };
    const QPoint mainAtStart = corner(frm_main);
    // The offsets in x and y are summed and must stay below 8, so a window at (133, 74) passes
    // with 3 + 4 = 7.
    EXPECT_LT((mainAtStart - QPoint(130, 70)).manhattanLength(), 8); // the stored place
    ASSERT_TRUE(inAddWindow([&] { EXPECT_EQ(corner(frm_add), mainAtStart); }));
    // A corner read afresh at each opening would now give the new place and fail the last check.
    frm_main->move(300, 200);
    ASSERT_TRUE(inAddWindow([&] { EXPECT_EQ(corner(frm_add), mainAtStart); }));
}

// The section box passes the text as typed: no completion from the entries.
TEST_F(AddRecord, TheSectionIsWrittenAsTypedNotCompleted) {
    // Bank is the start of the entry Bank2, and mail differs from Mail only in case, so a
    // completing combo box would change either text.
    writeBytes(sectionsFile(), "Mail\r\nBank2\r\n");
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Bank", "bob", "1");
        EXPECT_EQ(frm_add->cmb_section->currentText(), "Bank");
        QTest::keyClick(frm_add->ed_pass, Qt::Key_Tab); // focus moves on
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(credBytes(), QByteArray("[Bank]\r\nbob=1\r\n"));
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("mail", "ann", "2");
        frm_add->ed_name->setFocus(); // leaving the box keeps its letter case
        EXPECT_EQ(frm_add->cmb_section->currentText(), "mail");
        click(frm_add->btn_close);
    }));
    // [mail] is a new section because the credentials file held only [Bank]; the entry Mail in the
    // sections list plays no part.
    EXPECT_EQ(credBytes(), QByteArray("[Bank]\r\nbob=1\r\n[mail]\r\nann=2\r\n"));
}
