// What every window shares: the keys come back to the window a modal window was
// opened from, boxes belong to the window they speak for, and placed windows
// stay wholly on the screen.
#include "AddWindowSteps.h"

#include "ScriptedPrompts.h"
#include "about_.h"
#include "options_.h"
#include "pass_.h"
#include "redactor_.h"
#include "toolkit/Geometry.h"
#include "toolkit/Prompts.h"

#include <QGuiApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

using namespace kvtest;

class Form : public AppFixture {
protected:
    // Tab until a push button has the keys (as after working through a window), then Esc.
    static void leaveFromAButton() {
        for (int i = 0; i < 12 && !qobject_cast<QPushButton*>(QApplication::focusWidget()); ++i)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_TRUE(qobject_cast<QPushButton*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }

    // What a user types at once goes to BOX.
    static void typedGoesTo(QWidget* box, const std::function<QString()>& text, const char* name) {
        ASSERT_TRUE(QTest::qWaitFor([box] { return QApplication::focusWidget() == box; }))
            << name << ": the keys are at "
            << (QApplication::focusWidget()
                    ? QApplication::focusWidget()->objectName().toStdString()
                    : "nothing");
        QTest::keyClicks(QApplication::focusWidget(), "zq");
        EXPECT_TRUE(text().contains(QLatin1String("zq"))) << name;
    }
};

struct Opener {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QWidget* (*window)();
    QPushButton* (*cancel)();
};

// Every modal window of the main window, closed by Esc: the main window is the
// active one again without anyone asking for it.
TEST_F(Form, ClosingAModalWindowGivesTheKeysBackToTheMainWindow) {
    startWithFile("[Mail]\r\nann=1\r\n");
    const Opener openers[] = {
        {"Add record", Qt::Key_A, Qt::ControlModifier, []() -> QWidget* { return frm_add; },
         [] { return frm_add->btn_cencel; }},
        {"File editor", Qt::Key_R, Qt::ControlModifier, []() -> QWidget* { return frm_redactor; },
         [] { return frm_redactor->btn_cencel; }},
        {"Chooser", Qt::Key_F, Qt::ControlModifier, []() -> QWidget* { return frm_options; },
         [] { return frm_options->btn_cencel; }},
        {"Set password", Qt::Key_S, Qt::ControlModifier | Qt::AltModifier,
         []() -> QWidget* { return frm_setpass; }, [] { return frm_setpass->btn_cancel; }},
    };
    for (const Opener& o : openers) {
        bool wasActive = false;
        EXPECT_TRUE(inWindowOpenedBy(o.window(), o.cancel(), o.key, o.mods, [&] {
            wasActive = QTest::qWaitFor([&] { return QApplication::activeWindow() == o.window(); });
        })) << o.name;
        EXPECT_TRUE(wasActive) << o.name << " did not take the keys when it opened";
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }))
            << o.name;
    }
}

// A window that starts afresh at each opening has the keys in its first box,
// also after the last use ended on one of its buttons.
TEST_F(Form, EachOpeningPutsTheKeysInTheBoxToTypeIn) {
    startWithFile("[Mail]\r\nann=1\r\n");
    struct Case {
        Opener opener;
        QWidget* (*box)();
        QString (*text)();
    };
    const Case cases[] = {
        {{"Add record", Qt::Key_A, Qt::ControlModifier, []() -> QWidget* { return frm_add; },
          [] { return frm_add->btn_cencel; }},
         []() -> QWidget* { return frm_add->ed_name; },
         [] { return frm_add->ed_name->text(); }},
        {{"File editor", Qt::Key_R, Qt::ControlModifier, []() -> QWidget* { return frm_redactor; },
          [] { return frm_redactor->btn_cencel; }},
         []() -> QWidget* { return frm_redactor->mm_red; },
         [] { return frm_redactor->mm_red->toPlainText(); }},
        {{"Set password", Qt::Key_S, Qt::ControlModifier | Qt::AltModifier,
          []() -> QWidget* { return frm_setpass; }, [] { return frm_setpass->btn_cancel; }},
         []() -> QWidget* { return frm_setpass->ed_pass; },
         [] { return frm_setpass->ed_pass->text(); }},
    };
    for (const Case& c : cases) {
        const Opener& o = c.opener;
        EXPECT_TRUE(inWindowOpenedBy(o.window(), o.cancel(), o.key, o.mods, [&] {
            ASSERT_TRUE(
                QTest::qWaitFor([&] { return QApplication::activeWindow() == o.window(); }));
            leaveFromAButton();
        })) << o.name;
        EXPECT_TRUE(inWindowOpenedBy(o.window(), o.cancel(), o.key, o.mods, [&] {
            typedGoesTo(c.box(), c.text, o.name);
        })) << o.name;
    }
}

TEST_F(Form, TheAddSectionWindowOpensWithTheKeysInItsBox) {
    startWithFile("");
    ASSERT_TRUE(inAddWindow([] {
        ASSERT_TRUE(inAddSectionWindow([] {
            ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_addsec; }));
            QTest::keyClicks(frm_addsec->ed_addsec, "Work"); // the add button takes the keys
            leaveFromAButton();
        }));
        ASSERT_TRUE(inAddSectionWindow([] {
            typedGoesTo(
                frm_addsec->ed_addsec, [] { return frm_addsec->ed_addsec->text(); }, "Add section");
        }));
    }));
}

// The Add section window hands the keys back to the Add record window it came from.
TEST_F(Form, TheAddSectionWindowGivesTheKeysBackToTheAddRecordWindow) {
    startWithFile("");
    bool backInAdd = false;
    ASSERT_TRUE(inAddWindow([&] {
        ASSERT_TRUE(inAddSectionWindow([] {}));
        backInAdd = QTest::qWaitFor([] { return QApplication::activeWindow() == frm_add; });
    }));
    EXPECT_TRUE(backInAdd);
    EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
}

TEST_F(Form, ABoxBelongsToTheWindowItSpeaksFor) {
    seedFirstRunSettings();
    deleteValue("Buttons"); // the activation routine fails on it
    start();
    ASSERT_EQ(kvtest::prompts::shown().size(), 1);
    EXPECT_EQ(kvtest::prompts::shown()[0].owner, "frm_main");

    ASSERT_TRUE(inAddWindow([] { // no section: the record write fails
        QTest::keyClicks(frm_add->ed_name, "bob");
        QTest::mouseClick(frm_add->btn_close, Qt::LeftButton);
    }));
    ASSERT_EQ(kvtest::prompts::shown().size(), 2);
    EXPECT_EQ(kvtest::prompts::shown()[1].owner, "frm_add");
}

// At the top right corner the Add record window, as wide as the main window,
// shares the main window's corner with its whole frame on the screen.
TEST_F(Form, TheAddRecordWindowSharesTheCornerWithItsFrameOnTheScreen) {
    startWithFile("");
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(inAddWindow([&] {
        EXPECT_EQ(kv::ui::outerLeft(frm_add), kv::ui::outerLeft(frm_main));
        EXPECT_EQ(kv::ui::outerTop(frm_add), kv::ui::outerTop(frm_main));
        EXPECT_EQ(kv::ui::outerLeft(frm_add) + kv::ui::outerSize(frm_add).width(),
                  screen.right() + 1);
        ASSERT_TRUE(inAddSectionWindow([] {
            EXPECT_EQ(kv::ui::outerLeft(frm_addsec), kv::ui::outerLeft(frm_add));
            EXPECT_EQ(kv::ui::outerTop(frm_addsec),
                      kv::ui::outerTop(frm_add) + kv::ui::outerSize(frm_add).height());
        }));
    }));
}
