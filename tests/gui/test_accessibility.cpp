// What an assistive tool (a screen reader) reads of the windows: the password
// boxes give only stars, the locked window nothing of the list, every control
// a name in the interface language; and the keyboard reaches the menus and
// About's links.
#include "AppFixture.h"
#include "OpenedDocuments.h"
#include "ScriptedPrompts.h"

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
    if (!iface || !iface->isValid() || depth > 20)
        return;
    for (QAccessible::Text t : {QAccessible::Name, QAccessible::Value, QAccessible::Description})
        if (const QString text = iface->text(t); !text.isEmpty())
            out << text;
    if (QAccessibleTextInterface* text = iface->textInterface())
        out << text->text(0, text->characterCount());
    for (int i = 0; i < iface->childCount(); ++i)
        collectTexts(iface->child(i), out, depth + 1);
}

QStringList readableTexts(QWidget* window) {
    QStringList out;
    collectTexts(QAccessible::queryAccessibleInterface(window), out);
    return out;
}

bool anyHolds(const QStringList& texts, const QString& part) {
    for (const QString& t : texts)
        if (t.contains(part))
            return true;
    return false;
}

QString readValue(QWidget* w) {
    return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Value);
}
QString readName(QObject* o) {
    return QAccessible::queryAccessibleInterface(o)->text(QAccessible::Name);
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
        ASSERT_TRUE(waitFor([] { return !frm_main->passwordCheckPending(); }));
    }
};

// What the box reads as after typing, pasting and deleting. The changes it
// announces are heard by a real assistive client in the real-session group.
TEST_F(Accessibility, PasswordBoxesReadOnlyStars) {
    startLocked();
    const struct {
        const char* name;
        QLineEdit* box;
        std::function<void(const std::function<void()>&)> in;
    } boxes[] = {
        {"lock box", frm_main->ed_passw, [](const std::function<void()>& steps) { steps(); }},
        {"Set password", frm_setpass->ed_pass,
         [](const std::function<void()>& steps) {
             bool ran = false;
             whenModal([&] {
                 ran = QApplication::activeModalWidget() == frm_setpass;
                 steps();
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
            QTest::keyClicks(box, QStringLiteral("Secr3t"));
            QApplication::clipboard()->setText(QStringLiteral("Xy"));
            QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
            QTest::keyClick(box, Qt::Key_Backspace);
            QTest::keyClick(box, Qt::Key_Home);
            QTest::keyClick(box, Qt::Key_Delete);
            ASSERT_EQ(box->text(), QStringLiteral("ecr3tX"));
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(box);
            EXPECT_EQ(iface->text(QAccessible::Value), QStringLiteral("******"));
            QAccessibleTextInterface* text = iface->textInterface();
            ASSERT_TRUE(text);
            EXPECT_EQ(text->characterCount(), 6);
            EXPECT_EQ(text->text(0, 6), QStringLiteral("******"));
            int start = 0, end = 0;
            EXPECT_EQ(text->textAtOffset(2, QAccessible::WordBoundary, &start, &end),
                      QStringLiteral("******"));
            EXPECT_EQ(text->textAtOffset(2, QAccessible::CharBoundary, &start, &end),
                      QStringLiteral("*"));
            EXPECT_TRUE(iface->state().passwordEdit);
            box->selectAll();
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
    whenModal([&] {
        ran = true;
        QLineEdit* box = frm_setpass->ed_pass;
        frm_setpass->chb_showpass->click();
        QTest::keyClicks(box, QStringLiteral("ab"));
        EXPECT_EQ(readValue(box), QStringLiteral("ab"));
        EXPECT_FALSE(QAccessible::queryAccessibleInterface(box)->state().passwordEdit);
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
    EXPECT_TRUE(locked.contains(QStringLiteral("Enter password")));
    EXPECT_EQ(frm_main->IconData.szTip, QStringLiteral("Korvalind"));

    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    ASSERT_TRUE(frm_main->str_vernat->isVisible());
    const QStringList open = readableTexts(frm_main);
    for (const char* shown : {"alice", "s3cret", "[Mail]", "File", "Logins and passwords"})
        EXPECT_TRUE(anyHolds(open, QString::fromUtf8(shown))) << shown;
    EXPECT_FALSE(anyHolds(open, QStringLiteral("**"))); // the box has gone with the lock
}

// Before the window is first shown, or while it hides behind the tray icon,
// its controls are not within reach at all.
TEST_F(Accessibility, AWindowNotShownHasNothingWithinReach) {
    seedFirstRunSettings();
    create();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(frm_main);
    EXPECT_EQ(window->childCount(), 0);
    start();
    EXPECT_GT(window->childCount(), 0);
    frm_main->hide();
    EXPECT_EQ(window->childCount(), 0);
}

// A closed Add record window keeps the last password typed into it until it
// opens again; no assistive tool reads it there.
TEST_F(Accessibility, AClosedWindowKeepsItsBoxesOutOfReach) {
    seedFirstRunSettings();
    start();
    QStringList open;
    whenModal([&] {
        QTest::keyClicks(frm_add->ed_pass, QStringLiteral("t0pSecret"));
        open = readableTexts(frm_add);
        frm_add->btn_cencel->click();
    });
    frm_main->N14->trigger();
    EXPECT_TRUE(anyHolds(open, QStringLiteral("t0pSecret")));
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
            const bool control =
                qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) ||
                qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractItemView*>(w) ||
                qobject_cast<QPlainTextEdit*>(w) ||
                (qobject_cast<QLabel*>(w) && !static_cast<QLabel*>(w)->pixmap().isNull());
            // Not Qt's own parts of a control (a list's headers, a combo box's
            // list) nor the unused clipboard box.
            bool part = false;
            for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
                part = part || qobject_cast<QAbstractItemView*>(p) || qobject_cast<QComboBox*>(p);
            if (control && !part && w->objectName() != QLatin1String("ed_clipboard") &&
                !w->inherits("QComboBoxListView"))
                out << w;
        }
    return out;
}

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
            QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(w);
            EXPECT_FALSE(iface->text(QAccessible::Name).trimmed().isEmpty())
                << describe(w).toStdString();
            EXPECT_FALSE(iface->text(QAccessible::Description).contains(QLatin1Char('&')))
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
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(frm_add->btn_close)->text(QAccessible::Description),
        QStringLiteral("Записать и закрыть"));
    frm_main->English1->trigger();
    EXPECT_EQ(
        QAccessible::queryAccessibleInterface(frm_add->btn_close)->text(QAccessible::Description),
        QStringLiteral("Rec Close"));
    EXPECT_EQ(frm_add->btn_close->toolTip(), QStringLiteral("Rec&Close")); // the hint as it stands
}

// The windows are created with their Russian texts; the names go with them.
TEST_F(Accessibility, NamesBeforeALanguageIsAppliedAreRussian) {
    create();
    EXPECT_EQ(readName(frm_main->str_vernat), QStringLiteral("Имена и пароли"));
    EXPECT_EQ(readName(frm_about->Image1), QStringLiteral("Значок программы"));
}

TEST_F(Accessibility, F10OpensTheFirstMenuButNotWhileLocked) {
    seedFirstRunSettings();
    start();
    ASSERT_TRUE(waitFor([] { return QApplication::activeWindow() == frm_main; }));
    QTest::keyClick(frm_main, Qt::Key_F10);
    ASSERT_TRUE(waitFor([] { return frm_main->N1->isVisible(); }));
    EXPECT_EQ(frm_main->MainMenu->activeAction(), frm_main->N1->menuAction());
    EXPECT_FALSE(frm_main->N1->title().contains(QLatin1Char('&'))); // no access key added
    QTest::keyClick(frm_main->N1, Qt::Key_Escape);
    QTest::keyClick(frm_main->MainMenu, Qt::Key_Escape);
    ASSERT_TRUE(waitFor([] { return !frm_main->N1->isVisible(); }));
    kv::destroyWindowSet();

    startLocked();
    QTest::keyClick(frm_main, Qt::Key_F10);
    QTest::qWait(100);
    for (QMenu* m : {frm_main->N1, frm_main->N16, frm_main->N10})
        EXPECT_FALSE(m->isVisible());
    typeInto(frm_main->ed_passw, QStringLiteral("Pw"));
    QTest::keyClick(frm_main->ed_passw, Qt::Key_Return);
    QTest::keyClick(frm_main, Qt::Key_F10);
    EXPECT_TRUE(waitFor([] { return frm_main->N1->isVisible(); }));
    QTest::keyClick(frm_main->N1, Qt::Key_Escape);
}

// Tab reaches the links after the thanks list; Enter or the space bar opens them.
TEST_F(Accessibility, AboutsLinksTakeTheFocusAndOpenByKeys) {
    seedFirstRunSettings();
    start();
    QStringList opened;
    std::optional<kvtest::OpenedDocuments> catcher(
        std::in_place, [&opened](const QString& document) { opened << document; });
    QList<QWidget*> focused;
    whenModal([&] {
        frm_about->btn_close->setFocus();
        for (int i = 0; i < 5; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            focused << QApplication::focusWidget();
            if (qobject_cast<QLabel*>(QApplication::focusWidget()))
                QTest::keyClick(QApplication::focusWidget(),
                                i % 2 ? Qt::Key_Space : Qt::Key_Return);
        }
        frm_about->btn_close->click();
    });
    frm_main->N13->trigger();
    catcher.reset();
    EXPECT_EQ(focused, (QList<QWidget*>{frm_about->Memo1, frm_about->lb_url, frm_about->lb_mailto,
                                        frm_about->Image2, frm_about->btn_close}));
    ASSERT_EQ(opened.size(), 3);
    EXPECT_TRUE(opened[0].startsWith(QLatin1String("https://")));
    EXPECT_TRUE(opened[1].startsWith(QLatin1String("mailto:")));
    EXPECT_TRUE(opened[2].startsWith(QLatin1String("https://")));
}
