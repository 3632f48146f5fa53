// The Add section window, opened with "[...]" from the Add record window, and
// the section box that the sections list file fills.
#include "AddWindowSteps.h"

#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QFile>
#include <QLineEdit>
#include <QTest>

using namespace kvtest;

namespace {

// In the open Add section window: the name typed over what the box held, then the add button.
void addSection(const QString& name) {
    // The box keeps its text between openings, so it is cleared before typing. With an empty name
    // it stays empty, the add button is disabled and the click does nothing.
    QTest::keyClick(frm_addsec->ed_addsec, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(frm_addsec->ed_addsec, Qt::Key_Delete);
    QTest::keyClicks(frm_addsec->ed_addsec, name);
    click(frm_addsec->btn_addclose);
}

} // namespace

// Starts the program with a prepared sections list and an empty credentials file, then lets the
// tests open the Add section window from inside the Add record window. The steps given to
// inAddSectionWindow therefore run nested in those of inAddWindow. What counts afterwards is the
// bytes of the list file, the entries of cmb_section and the text chosen there.
class AddSection : public AppFixture {
protected:
    // An earlier run's settings, the sections list file as given, then start-up.
    void startWithSections(const QByteArray& sections) {
        // The settings and both files are stored before start(), because the section box is first
        // filled from the list file at creation.
        seedFirstRunSettings();
        cred = files.write(QStringLiteral("creds.txt"), "");
        setString(QStringLiteral("FilePath"), cred);
        writeBytes(sectionsFile(), sections);
        start();
    }
    QString cred;
};

struct ListCase {
    const char* name;
    QByteArray file;
    QStringList entries;
};

class SectionsListReading : public AddSection, public ::testing::WithParamInterface<ListCase> {};

TEST_P(SectionsListReading, EveryLineIsAnEntryInFileOrder) {
    startWithSections(GetParam().file);
    EXPECT_EQ(sectionEntries(), GetParam().entries); // at creation
    // Adding Late as a line of its own works because each case is empty or ends with a line end.
    writeBytes(sectionsFile(), GetParam().file + "Late\r\n");
    ASSERT_TRUE(inAddWindow([] {})); // each opening reloads
    EXPECT_EQ(sectionEntries(), GetParam().entries + QStringList{"Late"});
}

// CR LF, a lone LF and a lone CR each end one line. In "a\r\n\r\n\nb\r\n" the second CR LF and the
// lone LF each close an empty line, giving a, two empty entries and b.
INSTANTIATE_TEST_SUITE_P(
    Cases, SectionsListReading,
    ::testing::Values(ListCase{"Empty", "", {}},
                      ListCase{"CrLfLines", "Mail\r\nBank\r\n", {"Mail", "Bank"}},
                      ListCase{"NotSorted", "b\r\na\r\nB\r\n", {"b", "a", "B"}},
                      ListCase{"LoneLfAndLoneCr", "a\nb\rc\r\n", {"a", "b", "c"}},
                      ListCase{"EmptyLinesAreEntries", "a\r\n\r\n\nb\r\n", {"a", "", "", "b"}},
                      ListCase{"DuplicatesKept", "a\r\na\r\n", {"a", "a"}},
                      ListCase{"BlanksKept", " a \r\n  \r\n", {" a ", "  "}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AddSection, LastLineWithoutLineEndIsAnEntry) {
    // This text would not work as a case above: adding Late to it would give the line bLate
    // instead of a new entry.
    startWithSections("a\r\nb");
    EXPECT_EQ(sectionEntries(), (QStringList{"a", "b"}));
}

TEST_F(AddSection, OpeningKeepsTheSectionTextAndAMissingFileKeepsTheEntries) {
    startWithSections("Mail\r\nBank\r\n");
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Work", "", "");
        click(frm_add->btn_cencel);
    }));
    // With the file gone, opening has nothing to load: the entries read earlier stay and no error
    // is shown.
    QFile::remove(sectionsFile());
    ASSERT_TRUE(inAddWindow([] {}));
    EXPECT_EQ(sectionEntries(), (QStringList{"Mail", "Bank"}));
    EXPECT_EQ(frm_add->cmb_section->currentText(), "Work");
    EXPECT_TRUE(shownErrors().isEmpty());
}

TEST_F(AddSection, AddingAppendsTheNameAndChoosesItKeepingTheTypedRecord) {
    startWithSections("Mail\r\n");
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Mail", "bob", "pw");
        ASSERT_TRUE(inAddSectionWindow([] {
            addSection("Work");
            EXPECT_FALSE(frm_addsec->isVisible());
        }));
        EXPECT_TRUE(frm_add->isVisible());
        EXPECT_EQ(sectionEntries(), (QStringList{"Mail", "Work"}));
        EXPECT_EQ(frm_add->cmb_section->currentText(), "Work");
        EXPECT_EQ(frm_add->ed_name->text(), "bob"); // the opening did not run again
        EXPECT_EQ(frm_add->ed_pass->text(), "pw");
        click(frm_add->btn_close);
    }));
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\nWork\r\n"));
    // The record goes under Work, the section just chosen, and not under Mail, which was typed
    // first.
    EXPECT_EQ(readBytes(cred), QByteArray("[Work]\r\nbob=pw\r\n"));
}

TEST_F(AddSection, AddingTheSameNameTwiceListsItTwice) {
    startWithSections("");
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] { addSection("Mail"); }));
        // The box kept the added name and the add button is ready to add it again.
        ASSERT_TRUE(inAddSectionWindow([] {
            EXPECT_EQ(frm_addsec->ed_addsec->text(), "Mail");
            EXPECT_TRUE(frm_addsec->btn_addclose->isEnabled());
            click(frm_addsec->btn_addclose);
        }));
        // Names are appended without looking for an equal one, in the file and in the box alike.
        EXPECT_EQ(sectionEntries(), (QStringList{"Mail", "Mail"}));
    }));
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\nMail\r\n"));
}

TEST_F(AddSection, BlanksOnlyNameIsAppendedUnchanged) {
    startWithSections("Mail\r\n");
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] {
            // One blank first, to see the button react, then two more: the name added is three
            // blanks long.
            QTest::keyClicks(frm_addsec->ed_addsec, " ");
            EXPECT_TRUE(frm_addsec->btn_addclose->isEnabled()); // a lone blank is text
            QTest::keyClicks(frm_addsec->ed_addsec, "  ");
            click(frm_addsec->btn_addclose);
        }));
        EXPECT_EQ(frm_add->cmb_section->currentText(), "   ");
    }));
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\n   \r\n"));
}

TEST_F(AddSection, AddButtonFollowsTheBox) {
    startWithSections("");
    EXPECT_FALSE(frm_addsec->btn_addclose->isEnabled());
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] {
            QTest::keyClicks(frm_addsec->ed_addsec, "a");
            EXPECT_TRUE(frm_addsec->btn_addclose->isEnabled());
            QTest::keyClick(frm_addsec->ed_addsec, Qt::Key_Backspace);
            EXPECT_FALSE(frm_addsec->btn_addclose->isEnabled());
        }));
    }));
}

TEST_F(AddSection, LastLineWithoutLineEndIsJoinedByTheNewName) {
    // Bank has no line end. Adding writes the name and its CR LF at the end of the file and
    // nothing before them, so Bank and Work become one line, and the reloaded box shows BankWork
    // as a single entry.
    startWithSections("Mail\r\nBank");
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] { addSection("Work"); }));
        EXPECT_EQ(sectionEntries(), (QStringList{"Mail", "BankWork"}));
    }));
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\nBankWork\r\n"));
}

TEST_F(AddSection, DeletedFileIsReportedAndTheWindowStaysOpen) {
    startWithSections("Mail\r\n");
    // Removed only after start-up, when Mail is already in the box; that is why Mail is still the
    // one entry afterwards.
    QFile::remove(sectionsFile());
    ASSERT_TRUE(inAddWindow([] {
        typeRecord("Bank", "bob", "pw");
        ASSERT_TRUE(inAddSectionWindow([] {
            addSection("Work");
            EXPECT_TRUE(frm_addsec->isVisible());
            EXPECT_EQ(frm_addsec->ed_addsec->text(), "Work");
        }));
        EXPECT_EQ(sectionEntries(), QStringList{"Mail"});
        EXPECT_EQ(frm_add->cmb_section->currentText(), "Bank");
    }));
    // Exactly one message: opening the Add record window without the file reports nothing, and
    // only the add click does.
    EXPECT_EQ(shownErrors(), QStringList{"File not found"});
    EXPECT_FALSE(QFile::exists(sectionsFile())); // not created here
}

// A pasted line break would add more than one name and a zero character would
// hide every later name: refused in the interface's language, nothing written.
TEST_F(AddSection, NamesWithLineBreaksOrZeroCharactersAreRefused) {
    // The zero character is joined on as a QChar, because a plain string literal turned into a
    // QString would end at it.
    const QString names[] = {"Evil\r\n[Injected]", "a\nb", "a\rb",
                             QString("Nul") + QChar(0) + "Name"};
    const struct {
        bool english;
        const char* text;
    } languages[] = {
        {false, "Имя секции не должно содержать перевод строки или нулевой символ"},
        {true, "The section name must not hold a line break or a zero character"},
    };
    startWithSections("Mail\r\n");
    // Russian is checked first, since English stays on once it is triggered.
    for (const auto& lang : languages) {
        if (lang.english)
            frm_main->English1->trigger();
        for (const QString& name : names) {
            ASSERT_TRUE(inAddWindow([&] {
                ASSERT_TRUE(inAddSectionWindow([&] {
                    // setText puts the name in as a whole; sent as keys, a line break would be a
                    // Return press and not text.
                    frm_addsec->ed_addsec->setText(name); // as pasted
                    click(frm_addsec->btn_addclose);
                    EXPECT_TRUE(frm_addsec->isVisible());
                }));
                EXPECT_EQ(sectionEntries(), QStringList{"Mail"});
            }));
            // last() must not be called on an empty list, so the test stops here if nothing was
            // reported.
            ASSERT_FALSE(shownErrors().isEmpty());
            EXPECT_EQ(shownErrors().last(), QString::fromUtf8(lang.text));
        }
    }
    // The messages are not cleared between attempts: four names in two languages, one message
    // each, make 8.
    EXPECT_EQ(shownErrors().size(), 8);
    EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\n"));
}

TEST_F(AddSection, CancelEscAndCloseWriteNothingAndKeepTheText) {
    const std::vector<std::pair<const char*, std::function<void()>>> ways{
        {"Cancel", [] { click(frm_addsec->btn_cencel); }},
        {"Esc", [] { QTest::keyClick(frm_addsec->ed_addsec, Qt::Key_Escape); }},
        {"title bar close", [] { frm_addsec->close(); }},
    };
    startWithSections("Mail\r\n");
    for (const auto& way : ways) {
        const char* what = way.first;
        const auto& close = way.second;
        ASSERT_TRUE(inAddWindow([&] {
            typeRecord("Bank", "", "");
            ASSERT_TRUE(inAddSectionWindow([&] {
                addSection(QString()); // nothing to add: the button is disabled
                QTest::keyClicks(frm_addsec->ed_addsec, "Work");
                close();
                EXPECT_FALSE(frm_addsec->isVisible()) << what;
            }));
            EXPECT_EQ(frm_add->cmb_section->currentText(), "Bank") << what;
            // Opened again within the same Add record window, the box must still hold the text
            // that was typed but not added.
            ASSERT_TRUE(
                inAddSectionWindow([] { EXPECT_EQ(frm_addsec->ed_addsec->text(), "Work"); }));
        }));
        EXPECT_EQ(readBytes(sectionsFile()), QByteArray("Mail\r\n")) << what;
    }
}

TEST_F(AddSection, WindowKindAndPlaceJustBelowTheAddRecordWindow) {
    startWithSections("");
    EXPECT_EQ(frm_addsec->objectName(), "frm_addsec");
    EXPECT_EQ(frm_addsec->parentWidget(), frm_main);
    const Qt::WindowFlags f = frm_addsec->windowFlags();
    EXPECT_TRUE(f & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(f & (Qt::WindowStaysOnTopHint | Qt::WindowMinimizeButtonHint |
                      Qt::WindowMaximizeButtonHint));
    EXPECT_EQ(frm_addsec->minimumSize(), QSize(224, 69));
    EXPECT_EQ(frm_addsec->maximumSize(), QSize(224, 69));
    EXPECT_EQ(frm_addsec->windowTitle(), "Добавить секцию");
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] {
            EXPECT_EQ(kv::ui::outerLeft(frm_addsec), kv::ui::outerLeft(frm_add));
            EXPECT_EQ(kv::ui::outerTop(frm_addsec),
                      kv::ui::outerTop(frm_add) + kv::ui::outerSize(frm_add).height());
            EXPECT_EQ(frm_addsec->size(), QSize(224, 69));
        }));
    }));
}
