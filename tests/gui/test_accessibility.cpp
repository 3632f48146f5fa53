// What an assistive tool (a screen reader) reads of the windows: the password
// boxes give only stars, the locked window nothing of the list, every control
// a name in the interface language; and the keyboard reaches the menus and
// About's links.
#include "AppFixture.h"
#include "OpenedDocuments.h"
#include "ScriptedPrompts.h"
#include "ShownForAMoment.h"

#include "CredentialList.h"
#include "MainForm_.h"
#include "WindowSet.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "core/PasswordRecord.h"
#include "options_.h"
#include "pass_.h"
#include "platform/MachineRoot.h"
#include "redactor_.h"
#include "toolkit/Prompts.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QTest>
#include <optional>

using kvtest::AppFixture;

namespace {

// Every text an assistive tool can read anywhere below `iface`.
void collectTexts(QAccessibleInterface* iface, QStringList& out, int depth = 0) {
    // The root is depth 0, so widgets nested more than twenty levels below it are left out; the
    // limit also ends the walk if an interface ever led back to itself.
    if (!iface || !iface->isValid() || depth > 20)
        return;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        if (const QString text = iface->text(t); !text.isEmpty())
            out << text;
    // A control may give its contents through the text interface as well as through Value. Both
    // ways are read, since a password masked in one could still show in the other.
    if (QAccessibleTextInterface* text = iface->textInterface())
        out << text->text(0, text->characterCount());
    for (int i = 0; i < iface->childCount(); ++i)
        collectTexts(iface->child(i), out, depth + 1);
}

// Gives the texts as one flat list without their owners, enough to ask whether a secret can be
// read anywhere. It queries the window as it stands, so the result depends on whether the window
// is shown at that moment.
QStringList readableTexts(QWidget* window) {
    QStringList out;
    collectTexts(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

// Matches part of a text and minds the case: "File" is not found in "Edit file". An empty part
// would match the first text there is.
bool anyHolds(const QStringList& texts, const QString& part) {
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

QString readValue(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value);
}
// What a client reads of the control once it is shown.
QString readShown(QWidget* w, QAccessible::Text t) {
    const kvtest::ShownForAMoment shown(w);
    return QAccessible::queryAccessibleInterface(w)->text(t);
}
QString readName(QWidget* w) {
    return readShown(w, QAccessible::Name);
}

} // namespace

class Accessibility : public AppFixture {
protected:
    void startLocked(const QString& lock = {}) {
        cred = files.write("creds.txt", "[Mail]\r\nalice=s3cret\r\n");
        seedFirstRunSettings();
        setString("FilePath", cred);
        setString("Lang", "en");
        if (lock.isNull())
            setInteger("Lock", 1);
        else
            setString("Lock", lock);
        kv::storePassword(QStringLiteral("Pw"));
        start();
    }
    static void typeInto(QLineEdit* box, const QString& text) {
        QTest::keyClicks(box, text);
        ASSERT_TRUE(QTest::qWaitFor([] { return !frm_main->passwordCheckPending(); }));
    }
};

// What the box reads as after typing, pasting and deleting. The changes it
// announces are heard by a real assistive client in the real-session group.
TEST_F(Accessibility, PasswordBoxesReadOnlyStars) {
    startLocked();
    const struct {
        const char* name;
        QLineEdit* box;
        // Runs the steps where the box can be used: directly for the lock box, inside the modal
        // loop for Set password.
        std::function<void(const std::function<void()>&)> in;
    } boxes[] = {
        {"lock box", frm_main->ed_passw, [](const std::function<void()>& steps) { steps(); }},
        {"Set password", frm_setpass->ed_pass,
         [](const std::function<void()>& steps) {
             // Tells a run inside the right window from one where the steps never came; without it
             // a box that was not tested would pass.
             bool ran = false;
             whenModal([&] {
                 ran = QApplication::activeModalWidget() == frm_setpass;
                 steps();
                 // Ends the loop: exec() does not return while the window is open.
                 frm_setpass->btn_cancel->click();
             });
             frm_setpass->exec();
             EXPECT_TRUE(ran);
         }},
    };
    for (const auto& b : boxes) {
        SCOPED_TRACE(b.name);
        b.in([&] {
            QLineEdit* box = b.box;
            box->setFocus();
            // "Secr3t" with "Xy" pasted is "Secr3tXy"; Backspace takes the y, Home and Delete take
            // the S, which leaves the six characters of "ecr3tX".
            QTest::keyClicks(box, QStringLiteral("Secr3t"));
            QApplication::clipboard()->setText(QStringLiteral("Xy"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_Delete);
            // If the editing went wrong, the star counts below would mean nothing. The ASSERT
            // leaves just this lambda, so the window around it is still cancelled.
            ASSERT_EQ(box->text(), QStringLiteral("ecr3tX"));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("******"));
            QAccessibleTextInterface* text = iface->textInterface();
            ASSERT_TRUE(text);
            EXPECT_EQ(text->characterCount(), 6);
            EXPECT_EQ(text->text(0, 6), QStringLiteral("******"));
            int start = 0, end = 0;
            // The unit asked for must not get round the mask: the word at offset 2 is the whole
            // run of six stars, the character there a single one.
            EXPECT_EQ(text->textAtOffset(2, QAccessible::WordBoundary, &start, &end),
                      QStringLiteral("******"));
            EXPECT_EQ(text->textAtOffset(2, QAccessible::CharBoundary, &start, &end),
                      QStringLiteral("*"));
            EXPECT_TRUE(iface->state().passwordEdit);
            box->selectAll();
            // A selection is still reported, so the tool can follow the editing while the
            // characters stay hidden.
            EXPECT_EQ(text->selectionCount(), 1);
            QTest::keyClick(box, Qt::Key_Delete);
        });
    }
}

// Shown plainly (Set password's check box), the box is read as any box.
TEST_F(Accessibility, APasswordShownPlainlyReadsAsItIs) {
    seedFirstRunSettings();
    start();
    bool ran = false;
    // Set up before exec(), which blocks until the window closes.
    whenModal([&] {
        ran = true;
        QLineEdit* box = frm_setpass->ed_pass;
        frm_setpass->chb_showpass->click();
        QTest::keyClicks(box, QStringLiteral("ab"));
        EXPECT_EQ(readValue(box), QStringLiteral("ab"));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(box)->state().passwordEdit);
        // The second click masks the text already typed: the same "ab" now reads as two stars.
        frm_setpass->chb_showpass->click();
        EXPECT_EQ(readValue(box), QStringLiteral("**"));
        frm_setpass->btn_cancel->click();
    });
    frm_setpass->exec();
    EXPECT_TRUE(ran);
}

TEST_F(Accessibility, TheLockedWindowHidesTheListAndTheMenusUntilTheUnlock) {
    startLocked();
    const QStringList locked = readableTexts(frm_main);
    for (const char* secret : {"alice", "s3cret", "[Mail]", "Edit file", "Open", "File"})
        EXPECT_FALSE(anyHolds(locked, QString::fromUtf8(secret))) << secret;
    // Asks for a whole text equal to this one, unlike anyHolds, which is content with a part.
    EXPECT_TRUE(locked.contains(QStringLiteral("Enter password")));
    // The tray icon's tip lies outside the window's tree, so readableTexts does not see it and it
    // is checked by itself.
    EXPECT_EQ(frm_main->IconData.szTip, QStringLiteral("Korvalind"));

    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    ASSERT_TRUE(frm_main->str_vernat->isVisible());
    const QStringList open = readableTexts(frm_main);
    for (const char* shown : {"alice", "s3cret", "[Mail]", "File", "Logins and passwords"})
        EXPECT_TRUE(anyHolds(open, QString::fromUtf8(shown))) << shown;
    // The two characters of "Pw" would read as two stars if the box could still be reached.
    EXPECT_FALSE(anyHolds(open, QStringLiteral("**"))); // the box has gone with the lock
}

// Before the window is first shown, or while it hides behind the tray icon,
// its controls are not within reach at all.
TEST_F(Accessibility, AWindowNotShownHasNothingWithinReach) {
    seedFirstRunSettings();
    create();
    const auto window = [] { return QAccessible::queryAccessibleInterface(frm_main); };
    EXPECT_EQ(window()->childCount(), 0);
    start();
    EXPECT_GT(window()->childCount(), 0);
    frm_main->hide();
    EXPECT_EQ(window()->childCount(), 0);
}

// A closed Add record window keeps the last password typed into it until it
// opens again; no assistive tool reads it there.
TEST_F(Accessibility, AClosedWindowKeepsItsBoxesOutOfReach) {
    seedFirstRunSettings();
    start();
    QStringList open;
    whenModal([&] {
        QTest::keyClicks(frm_add->ed_pass, QStringLiteral("t0pSecret"));
        // Read while the window is open, to prove that the password can be found this way at all.
        open = readableTexts(frm_add);
        frm_add->btn_cencel->click();
    });
    frm_main->N14->trigger();
    EXPECT_TRUE(anyHolds(open, QStringLiteral("t0pSecret")));
    // The text must still be in the box; otherwise its absence from the closed window's texts
    // would prove nothing.
    ASSERT_EQ(frm_add->ed_pass->text(), QStringLiteral("t0pSecret"));
    const QStringList closed = readableTexts(frm_add);
    EXPECT_FALSE(anyHolds(closed, QStringLiteral("t0pSecret"))) << closed.join('|').toStdString();
    EXPECT_EQ(QAccessible::queryAccessibleInterface(frm_add)->role(), QAccessible::Dialog);
}

// A Lock that cannot be read keeps the window locked while a master password
// is stored; the store's error is still shown.
TEST_F(Accessibility, ALockThatCannotBeReadKeepsTheListLocked) {
    const struct {
        const char* name;
        std::function<void()> spoil;
        const char* error;
    } cases[] = {
        {"text", [this] { setString("Lock", "yes"); }, "Invalid data type for 'Lock'"},
        {"long text", [this] { setString("Lock", "always"); }, "Failed to get data for 'Lock'"},
        {"missing", [this] { deleteValue("Lock"); }, "Failed to get data for 'Lock'"},
        {"a number of no bytes",
         [this] {
             setInteger("Lock", 1);
             QString hive = hiveText();
             hive.replace(QStringLiteral("\"Lock\"=dword:00000001"),
                          QStringLiteral("\"Lock\"=hex(4):"));
             QFile f(kv::platform::hivePath());
             ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
             f.write(hive.toUtf8());
         },
         "Failed to get data for 'Lock'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        kvtest::prompts::clearShown();
        cred = files.write("creds.txt", "[Mail]\r\nalice=s3cret\r\n");
        seedFirstRunSettings();
        setString("FilePath", cred);
        setString("Lang", "en");
        kv::storePassword(QStringLiteral("Pw"));
        c.spoil();
        start();
        EXPECT_TRUE(shownErrors().contains(QString::fromUtf8(c.error)))
            << shownErrors().join('|').toStdString();
        EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password"));
        EXPECT_FALSE(frm_main->str_vernat->isVisible());
        EXPECT_FALSE(frm_main->MainMenu->isVisible());
        EXPECT_FALSE(frm_main->N4->isVisible());
        EXPECT_TRUE(frm_main->ed_passw->isVisible());
        EXPECT_FALSE(anyHolds(readableTexts(frm_main), QStringLiteral("alice")));
        // The right password opens it, and the list comes back whole.
        typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
        QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
        EXPECT_TRUE(frm_main->str_vernat->isVisible());
        EXPECT_TRUE(frm_main->MainMenu->isVisible());
        EXPECT_EQ(listRows(), (QStringList{"|[Mail]", "alice|s3cret"}));
        kv::destroyWindowSet();
        QDir(machine.path()).removeRecursively();
        QDir().mkpath(machine.path());
    }
}

// Without a master password nothing is guarded: the error is shown and the
// window opens as it always did.
TEST_F(Accessibility, ALockThatCannotBeReadWithoutAPasswordLeavesTheWindowOpen) {
    // No master password is stored here, the one difference that matters from the locked cases
    // above.
    cred = files.write("creds.txt", "a=1\r\n");
    seedFirstRunSettings();
    setString("FilePath", cred);
    setString("Lock", "yes");
    start();
    EXPECT_TRUE(shownErrors().contains(QStringLiteral("Invalid data type for 'Lock'")));
    EXPECT_TRUE(frm_main->str_vernat->isVisible());
    EXPECT_FALSE(frm_main->ed_passw->isVisible());
}

namespace {

// The controls a person works with or reads, in all seven windows.
QList<QWidget*> controls() {
    QList<QWidget*> out;
    for (QWidget* window : std::initializer_list<QWidget*>{
             frm_main, frm_add, frm_options, frm_redactor, frm_about, frm_addsec, frm_setpass})
        for (QWidget* w : window->findChildren<QWidget*>()) {
            // A label counts when it shows a picture: a text label can be read by its own text, a
            // picture needs a name given to it.
            const bool control =
                qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) ||
                (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->pixmap().isNull());
            // Not Qt's own parts of a control (a list's headers, a combo box's
            // list) nor the unused clipboard box.
            bool part = false;
            // Looks at the ancestors below the window, not at the widget itself: the line edit
            // inside an editable combo box is left out, the combo box stays in.
            for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                part = part || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p);
            if (control && !part && w->objectName() != QLatin1String("ed_clipboard") &&
                !w->inherits("QComboBoxListView"))
                out << w;
        }
    return out;
}

// Names a control in failure messages as window.control (class).
QString describe(const QWidget* w) {
    return w->window()->objectName() + "." + w->objectName() + " (" +
           QLatin1String(w->metaObject()->className()) + ")";
}

} // namespace

TEST_F(Accessibility, EveryControlHasANameInTheInterfaceLanguageWithoutTheAmpersandOfHints) {
    seedFirstRunSettings();
    start();
    const struct {
        const char* language;
        QAction* item;
        const char* list;
        const char* addSection;
        const char* files;
        const char* text;
        const char* thanks;
    } languages[] = {
        {"English", frm_main->English1, "Logins and passwords", "Add section", "Files", "File text",
         "Thanks"},
        {"Russian", frm_main->N20, "Имена и пароли", "Добавить секцию", "Файлы", "Текст файла",
         "Благодарности"},
    };
    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        l.item->trigger();
        for (QWidget* w : controls()) {
            EXPECT_FALSE(readName(w).trimmed().isEmpty()) << describe(w).toStdString();
            EXPECT_FALSE(readShown(w, QAccessible::Description).contains(QLatin1Char('&')))
                << describe(w).toStdString();
        }
        EXPECT_EQ(readName(frm_main->str_vernat), QString::fromUtf8(l.list));
        EXPECT_EQ(readName(frm_add->btn_addsec), QString::fromUtf8(l.addSection));
        EXPECT_EQ(readName(frm_options->fille), QString::fromUtf8(l.files));
        EXPECT_EQ(readName(frm_redactor->mm_red), QString::fromUtf8(l.text));
        EXPECT_EQ(readName(frm_about->Memo1), QString::fromUtf8(l.thanks));
        EXPECT_FALSE(
            readName(frm_about->Image2).isEmpty()); // its picture comes at the first opening
        EXPECT_EQ(readName(frm_options->drive->view()), readName(frm_options->drive));
        // Named after what they are, not after the value they hold.
        EXPECT_NE(readName(frm_options->drive), frm_options->drive->currentText());
        EXPECT_NE(readName(frm_options->filter), frm_options->filter->currentText());
    }
    EXPECT_EQ(readShown(frm_add->btn_close, QAccessible::Description),
              QStringLiteral("Записать и закрыть"));
    frm_main->English1->trigger();
    EXPECT_EQ(readShown(frm_add->btn_close, QAccessible::Description), QStringLiteral("Rec Close"));
    EXPECT_EQ(frm_add->btn_close->toolTip(), QStringLiteral("Rec&Close")); // the hint as it stands
}

// The windows are created with their Russian texts; the names go with them.
TEST_F(Accessibility, NamesBeforeALanguageIsAppliedAreRussian) {
    create();
    // Nothing is shown yet: the names as the windows hold them.
    EXPECT_EQ(frm_main->str_vernat->accessibleName(), QStringLiteral("Имена и пароли"));
    EXPECT_EQ(frm_about->Image1->accessibleName(), QStringLiteral("Значок программы"));
}

TEST_F(Accessibility, F10OpensTheFirstMenuButNotWhileLocked) {
    seedFirstRunSettings();
    start();
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
    QTest::keyClick(frm_main, Qt::Key_F10);
    ASSERT_TRUE(QTest::qWaitFor([] { return frm_main->N1->isVisible(); }));
    EXPECT_EQ(frm_main->MainMenu->activeAction(), frm_main->N1->menuAction());
    EXPECT_FALSE(frm_main->N1->title().contains(QLatin1Char('&'))); // no access key added
    QTest::keyClick(frm_main->N1, Qt::Key_Escape);
    QTest::keyClick(frm_main->MainMenu, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([] { return !frm_main->N1->isVisible(); }));
    kv::destroyWindowSet();

    startLocked();
    QTest::keyClick(frm_main, Qt::Key_F10);
    QTest::qWait(100);
    for (QMenu* m : {frm_main->N1, frm_main->N16, frm_main->N10})
        EXPECT_FALSE(m->isVisible());
    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    QTest::keyClick(frm_main, Qt::Key_F10);
    EXPECT_TRUE(QTest::qWaitFor([] { return frm_main->N1->isVisible(); }));
    QTest::keyClick(frm_main->N1, Qt::Key_Escape);
}

// Tab reaches the links after the thanks list; Enter or the space bar opens them.
TEST_F(Accessibility, AboutsLinksTakeTheFocusAndOpenByKeys) {
    seedFirstRunSettings();
    start();
    QStringList opened;
    // Held in an optional so that the catching can be ended before the checks. `opened` is
    // declared first because the catcher's lambda refers to it.
    std::optional<kvtest::OpenedDocuments> catcher(
        std::in_place, [&opened](const QString& document) { opened << document; });
    QList<QWidget*> focused;
    whenModal([&] {
        frm_about->btn_close->setFocus();
        // Five presses go once round: the thanks list, the web link, the mail link, the badge, and
        // OK again. The labels come at i = 1, 2 and 3, so they are opened with Space, Return and
        // Space.
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focused << QApplication::focusWidget();
            if (qobject_cast<QLabel*>(QApplication::focusWidget()))
                QTest::keyClick(QApplication::focusWidget(),
                                i % 2 ? Qt::Key_Space : Qt::Key_Return);
        }
        // Closes the window and with it the loop that the menu item below is waiting in.
        frm_about->btn_close->click();
    });
    frm_main->N13->trigger();
    catcher.reset();
    EXPECT_EQ(focused, (QList<QWidget*>{frm_about->Memo1, frm_about->lb_url, frm_about->lb_mailto,
                                        frm_about->Image2, frm_about->btn_close}));
    // Stops the test before the indexing below if an address is missing. The order is that of the
    // focus: web link, mail link, badge.
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].startsWith(QLatin1String("https://")));
    EXPECT_TRUE(opened[1].startsWith(QLatin1String("mailto:")));
    EXPECT_TRUE(opened[2].startsWith(QLatin1String("https://")));
}

namespace {

// Every interface an assistive client could name by its id. Qt hands ids out
// in order from 2^31; an id that went away is not given again.
QList<QAccessibleInterface*> everyKnownInterface() {
    QList<QAccessibleInterface*> out;
    int misses = 0;
    for (QAccessible::Id id = QAccessible::Id(INT_MAX) + 1; misses < 3000; ++id) {
        QAccessibleInterface* iface = QAccessible::accessibleInterface(id);
        misses = iface ? 0 : misses + 1;
        if (iface && iface->isValid())
            out << iface;
    }
    return out;
}

// The objects of all seven windows, each asked for by a client once: its
// interface exists from then on, and answers at its own id.
void askForEveryObject() {
    for (QWidget* window : std::initializer_list<QWidget*>{
             frm_main, frm_add, frm_options, frm_redactor, frm_about, frm_addsec, frm_setpass}) {
        QAccessible::queryAccessibleInterface(window);
        for (QObject* o : window->findChildren<QObject*>())
            if (o->isWidgetType() || qobject_cast<QAction*>(o))
                QAccessible::queryAccessibleInterface(o);
    }
}

// All one interface says: its texts, its text, its value, its actions, and a
// table's cells asked by index, also past the end.
QStringList everythingSaidBy(QAccessibleInterface* iface) {
    QStringList out;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description,
                                QAccessible::Help, QAccessible::Accelerator})
        out << iface->text(t);
    if (QAccessibleTextInterface* text = iface->textInterface())
        out << text->text(0, text->characterCount());
    if (QAccessibleValueInterface* value = iface->valueInterface())
        out << value->currentValue().toString();
    if (QAccessibleActionInterface* actions = iface->actionInterface())
        out << actions->actionNames();
    for (int i = 0; i < iface->childCount(); ++i)
        if (QAccessibleInterface* child = iface->child(i))
            out << child->text(QAccessible::Name);
    if (QAccessibleTableInterface* table = iface->tableInterface())
        for (int row = -1; row <= table->rowCount(); ++row)
            for (int col = -1; col <= table->columnCount(); ++col)
                if (QAccessibleInterface* cell = table->cellAt(row, col))
                    out << cell->text(QAccessible::Name);
    return out;
}

QStringList everythingSaid() {
    QStringList out;
    for (QAccessibleInterface* iface : everyKnownInterface())
        out << everythingSaidBy(iface);
    return out;
}

} // namespace

// A client that names every object by its id, not through the tree, reads
// nothing of the locked list, and none of the hidden controls does anything
// when it asks for their actions.
TEST_F(Accessibility, WhileLockedNoObjectAskedByItsIdGivesTheListOrActs) {
    startLocked();
    askForEveryObject();
    const QStringList locked = everythingSaid();
    for (const char* secret : {"alice", "s3cret", "[Mail]", "creds.txt"})
        EXPECT_FALSE(anyHolds(locked, QString::fromUtf8(secret))) << secret;

    int done = 0;
    whenModal([] { ADD_FAILURE() << "an action opened a window"; });
    for (QAccessibleInterface* iface : everyKnownInterface())
        if (QAccessibleActionInterface* actions = iface->actionInterface())
            for (const QString& action : actions->actionNames()) {
                actions->doAction(action);
                ++done;
            }
    QTest::qWait(300); // a pressed button clicks a little later
    stopPendingPollers();
    EXPECT_GT(done, 0); // the lock box's own actions at least
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password"));
    EXPECT_EQ(credBytes(), QByteArray("[Mail]\r\nalice=s3cret\r\n"));

    // Unlocked, the same client reads the list.
    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    ASSERT_TRUE(frm_main->str_vernat->isVisible());
    askForEveryObject();
    const QStringList open = everythingSaid();
    for (const char* shown : {"alice", "s3cret", "[Mail]"})
        EXPECT_TRUE(anyHolds(open, QString::fromUtf8(shown))) << shown;
}

// A closed dialog keeps what was typed into it; asked by their ids its boxes
// say nothing of it until it opens again.
TEST_F(Accessibility, AClosedDialogsBoxesAskedByTheirIdsSayNothing) {
    seedFirstRunSettings();
    start();
    whenModal([&] {
        QTest::keyClicks(frm_add->ed_name, QStringLiteral("carol"));
        QTest::keyClicks(frm_add->ed_pass, QStringLiteral("t0pSecret"));
        askForEveryObject();
        EXPECT_TRUE(
            anyHolds(everythingSaidBy(QAccessible::queryAccessibleInterface(frm_add->ed_name)),
                     QStringLiteral("carol")));
        frm_add->btn_cencel->click();
    });
    frm_main->N14->trigger();
    ASSERT_EQ(frm_add->ed_name->text(), QStringLiteral("carol"));
    const QStringList closed = everythingSaid();
    EXPECT_FALSE(anyHolds(closed, QStringLiteral("carol")));
    EXPECT_FALSE(anyHolds(closed, QStringLiteral("t0pSecret")));
    EXPECT_FALSE(anyHolds(closed, QStringLiteral("*********")));
}

// Hidden or disabled commands do nothing however they are reached: the tray
// menu's hidden Add record item (a host of the exported menu sends it events),
// the items of the hidden menus and the hidden buttons.
TEST_F(Accessibility, HiddenCommandsDoNothingUntilTheUnlock) {
    startLocked();
    const struct {
        const char* name;
        std::function<void()> reach;
    } ways[] = {
        {"tray Add record", [] { frm_main->N4->trigger(); }},
        {"File > Add record", [] { frm_main->N14->trigger(); }},
        {"File > Edit file", [] { frm_main->N7->trigger(); }},
        {"Options > File path", [] { frm_main->N12->trigger(); }},
        {"Protect > Set password", [] { frm_main->N24->trigger(); }},
        {"Help > About", [] { frm_main->N13->trigger(); }},
        {"the add button", [] { frm_main->SpeedButton4->click(); }},
        {"the edit button", [] { frm_main->SpeedButton3->click(); }},
        {"the exit button", [] { frm_main->SpeedButton5->click(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        bool opened = false;
        whenModal([&] {
            opened = true;
            QApplication::activeModalWidget()->close();
        });
        way.reach();
        QTest::qWait(50);
        stopPendingPollers();
        EXPECT_FALSE(opened);
        EXPECT_FALSE(ended());
    }
    EXPECT_EQ(frm_main->windowTitle(), QStringLiteral("Enter password"));

    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    bool opened = false;
    whenModal([&] {
        opened = QApplication::activeModalWidget() == frm_add;
        frm_add->btn_cencel->click();
    });
    frm_main->N4->trigger();
    EXPECT_TRUE(opened);
}

namespace {

QAccessibleTableInterface* listTable() {
    return QAccessible::queryAccessibleInterface(frm_main->str_vernat)->tableInterface();
}

} // namespace

// A client may ask the list anything a table answers, by index too, past the
// end included; each question is answered (Qt's own table interface ended the
// program on some of them).
TEST_F(Accessibility, TheListAnswersEveryQuestionOfATable) {
    startWithFile("[Mail]\r\nalice=s3cret\r\nbob=a=b\r\n");
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(frm_main->str_vernat);
    QAccessibleTableInterface* table = list->tableInterface();
    ASSERT_TRUE(table);
    EXPECT_EQ(list->role(), QAccessible::Table);
    EXPECT_EQ(table->rowCount(), 3);
    EXPECT_EQ(table->columnCount(), 2);
    const QStringList rows = listRows();
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 2; ++col) {
            QAccessibleInterface* cell = table->cellAt(row, col);
            ASSERT_TRUE(cell && cell->isValid());
            EXPECT_EQ(cell->text(QAccessible::Name), rows[row].section('|', col, col));
            QAccessibleTableCellInterface* at = cell->tableCellInterface();
            ASSERT_TRUE(at);
            EXPECT_EQ(at->rowIndex(), row);
            EXPECT_EQ(at->columnIndex(), col);
            EXPECT_EQ(cell->parent(), list);
            EXPECT_EQ(list->child(list->indexOfChild(cell)), cell);
            ASSERT_EQ(at->columnHeaderCells().size(), 1);
            EXPECT_EQ(at->columnHeaderCells()[0]->text(QAccessible::Name),
                      col == 0 ? QStringLiteral("  Login") : QStringLiteral("  Pass"));
        }
    // Every child has the cell interface a bridge asks it for, the titles and
    // the (hidden) row headers too.
    ASSERT_EQ(list->childCount(), (3 + 1) * (2 + 1));
    for (int i = 0; i < list->childCount(); ++i) {
        ASSERT_TRUE(list->child(i)) << i;
        EXPECT_TRUE(list->child(i)->tableCellInterface()) << i;
    }
    EXPECT_FALSE(list->child(list->childCount()));
    // Past the end: an answer that is no cell, never nothing.
    for (const auto& [row, col] :
         {std::pair{-1, 0}, {3, 0}, {0, 2}, {-5, -5}, {1000000, 1}, {0, -1}}) {
        QAccessibleInterface* none = table->cellAt(row, col);
        ASSERT_TRUE(none) << row << "," << col;
        EXPECT_FALSE(none->isValid());
        ASSERT_TRUE(none->tableCellInterface());
        EXPECT_EQ(none->tableCellInterface()->rowExtent(), 0);
    }
    // The current cell is the selected one, and has the focus with the list.
    ASSERT_EQ(table->selectedCellCount(), 1);
    EXPECT_EQ(table->selectedCells()[0]->text(QAccessible::Name), QStringLiteral("[Mail]"));
    frm_main->str_vernat->setFocus();
    QTest::keyClick(frm_main->str_vernat, Qt::Key_Down);
    ASSERT_TRUE(list->focusChild());
    EXPECT_EQ(list->focusChild()->text(QAccessible::Name), QStringLiteral("s3cret"));
    EXPECT_TRUE(list->focusChild()->state().focused);

    // Cells a client holds go with a load that leaves fewer rows; asking
    // again gives the new ones.
    QAccessibleInterface* last = table->cellAt(2, 1);
    const QAccessible::Id lastId = QAccessible::uniqueId(last);
    frm_main->list().loadWhole(files.write("short.txt", "x=1\r\n"));
    EXPECT_FALSE(QAccessible::accessibleInterface(lastId));
    EXPECT_EQ(listTable()->rowCount(), 1);
    EXPECT_EQ(listTable()->cellAt(0, 1)->text(QAccessible::Name), QStringLiteral("1"));
}
