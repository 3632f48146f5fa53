// The Set password window, opened with Ctrl+Alt+S from the main window: the
// box and its OK button, showing the password, storing it, and the window's
// place over the main window.
#include "AppFixture.h"

#include "MainForm_.h"
#include "core/PasswordRecord.h"
#include "pass_.h"
#include "platform/MachineRoot.h"
#include "settings/Registry.h"
#include "toolkit/Geometry.h"

#include <QApplication>
#include <QFile>
#include <QStyle>
#include <QTest>

using namespace kvtest;

namespace {

const QString kName = QStringLiteral("DestParam");

QString storedRecord() {
    kv::settings::Registry r;
    r.openKey(kv::settings::kPasswordKey, false);
    return r.readString(kName);
}

bool recordExists() {
    kv::settings::Registry r;
    return r.openKey(kv::settings::kPasswordKey, false) && r.valueExists(kName);
}

void setPlainRecord(const QString& value) {
    kv::settings::Registry r;
    r.openKey(kv::settings::kPasswordKey, true);
    r.writeString(kName, value);
}

void type(const QString& text) {
    QTest::keyClicks(frm_setpass->ed_pass, text);
}

} // namespace

class SetPassword : public AppFixture {
protected:
    // Ctrl+Alt+S in the main window, the steps inside the window, then Cancel if
    // the steps left it open. True when the steps ran.
    static bool inSetPassword(const std::function<void()>& steps) {
        return inWindowOpenedBy(frm_setpass, frm_setpass->btn_cancel, Qt::Key_S,
                                Qt::ControlModifier | Qt::AltModifier, steps);
    }
    // The corner the window should take over the main window as it is now.
    static QPoint centredCorner() {
        const QSize main = kv::ui::outerSize(frm_main);
        const QSize own = kv::ui::outerSize(frm_setpass);
        return {kv::ui::outerLeft(frm_main) + main.width() / 2 - own.width() / 2,
                kv::ui::outerTop(frm_main) + main.height() / 2 - own.height() / 2};
    }
    static QPoint cornerWhenOpened() {
        QPoint corner;
        EXPECT_TRUE(inSetPassword([&] {
            corner = {kv::ui::outerLeft(frm_setpass), kv::ui::outerTop(frm_setpass)};
            EXPECT_EQ(corner, centredCorner());
        }));
        return corner;
    }
};

// What the window shows when it opens: its caption, every control whole inside
// it and clear of the others (the box, the check box below it, Cancel left of
// OK at the bottom), OK disabled until something is typed, and Tab going
// through them in that order. No button is pressed by Enter.
TEST_F(SetPassword, OpensWithItsControlsInReadingOrder) {
    start();
    ASSERT_TRUE(inSetPassword([] {
        EXPECT_EQ(frm_setpass->windowTitle(), QStringLiteral("Задать пароль"));
        EXPECT_EQ(frm_setpass->minimumSize(), frm_setpass->maximumSize()); // fixed size
        EXPECT_FALSE(frm_setpass->windowFlags() &
                     (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        QWidget* const box = frm_setpass->ed_pass;
        QWidget* const show = frm_setpass->chb_showpass;
        QWidget* const ok = frm_setpass->btn_close;
        QWidget* const cancel = frm_setpass->btn_cancel;
        const QRect client = frm_setpass->rect();
        const QList<QWidget*> controls{box, show, ok, cancel};
        for (QWidget* c : controls) {
            SCOPED_TRACE(c->objectName().toStdString());
            EXPECT_TRUE(c->isVisible());
            EXPECT_TRUE(client.contains(c->geometry()));
            for (QWidget* other : controls)
                if (other != c) {
                    EXPECT_FALSE(c->geometry().intersects(other->geometry()))
                        << other->objectName().toStdString();
                }
        }
        EXPECT_LT(box->geometry().bottom(), show->y());
        EXPECT_LT(show->geometry().bottom(), ok->y());
        EXPECT_EQ(ok->y(), cancel->y());
        EXPECT_LT(cancel->geometry().right(), ok->x());
        EXPECT_EQ(frm_setpass->chb_showpass->text(), QStringLiteral("Показать пароль"));
        EXPECT_EQ(frm_setpass->btn_close->text(), QStringLiteral("OK"));
        EXPECT_EQ(frm_setpass->btn_cancel->text(), QStringLiteral("Отмена"));
        EXPECT_TRUE(frm_setpass->ed_pass->text().isEmpty());
        EXPECT_FALSE(frm_setpass->chb_showpass->isChecked());
        EXPECT_FALSE(ok->isEnabled());
        EXPECT_FALSE(frm_setpass->btn_close->isDefault());
        EXPECT_FALSE(frm_setpass->btn_cancel->isDefault());

        EXPECT_EQ(QApplication::focusWidget(), box);
        QTest::keyClicks(box, "x"); // OK takes the focus only while enabled
        for (QWidget* next : {show, ok, cancel, box}) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            EXPECT_EQ(QApplication::focusWidget(), next) << next->objectName().toStdString();
        }
    }));
}

// Every character shows as "*" until the check box is ticked.
TEST_F(SetPassword, BoxMasksWithStars) {
    create();
    QLineEdit* box = frm_setpass->ed_pass;
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(box->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, box), '*');
}

TEST_F(SetPassword, OkFollowsTheBoxAndOneBlankIsStored) {
    start();
    ASSERT_TRUE(inSetPassword([] {
        EXPECT_FALSE(frm_setpass->btn_close->isEnabled());
        EXPECT_EQ(frm_setpass->focusWidget(), frm_setpass->ed_pass);
        type("a");
        EXPECT_TRUE(frm_setpass->btn_close->isEnabled());
        QTest::keyClick(frm_setpass->ed_pass, Qt::Key_Backspace);
        EXPECT_FALSE(frm_setpass->btn_close->isEnabled());
        click(frm_setpass->btn_close); // disabled: nothing happens
        EXPECT_TRUE(frm_setpass->isVisible());
        type(" ");
        EXPECT_TRUE(frm_setpass->btn_close->isEnabled());
        click(frm_setpass->btn_close);
        EXPECT_FALSE(frm_setpass->isVisible());
    }));
    EXPECT_TRUE(kv::isDigestRecord(storedRecord()));
    EXPECT_TRUE(kv::passwordMatches(QStringLiteral(" ")));
    EXPECT_FALSE(kv::passwordMatches(QString()));
    EXPECT_TRUE(shownErrors().isEmpty());
}

// A plain record is replaced by a digest record; the new password is in force
// at once and the old one no longer.
TEST_F(SetPassword, StoringReplacesTheRecordAtOnce) {
    start();
    setPlainRecord(QStringLiteral("OldOne"));
    ASSERT_TRUE(inSetPassword([] {
        type("NewOne");
        click(frm_setpass->btn_close);
    }));
    const QString record = storedRecord();
    EXPECT_TRUE(kv::isDigestRecord(record));
    EXPECT_FALSE(record.contains(QStringLiteral("NewOne")));
    EXPECT_FALSE(hiveText().contains(QStringLiteral("OldOne")));
    EXPECT_TRUE(kv::passwordMatches(QStringLiteral("NewOne")));
    EXPECT_FALSE(kv::passwordMatches(QStringLiteral("OldOne")));
    // The same password again: a fresh record that verifies it as well.
    ASSERT_TRUE(inSetPassword([] {
        type("NewOne");
        click(frm_setpass->btn_close);
    }));
    EXPECT_NE(storedRecord(), record);
    EXPECT_TRUE(kv::passwordMatches(QStringLiteral("NewOne")));
}

TEST_F(SetPassword, ShowPasswordTogglesTheMaskAndGivesTheFocusBack) {
    start();
    ASSERT_TRUE(inSetPassword([] {
        QLineEdit* box = frm_setpass->ed_pass;
        type("pw");
        click(frm_setpass->chb_showpass);
        EXPECT_TRUE(frm_setpass->chb_showpass->isChecked());
        EXPECT_EQ(box->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(frm_setpass->focusWidget(), box);
        // Typing goes on in the box.
        type("3");
        EXPECT_EQ(box->text(), QStringLiteral("pw3"));
        // By keyboard as well: Tab to the check box, Space unticks it.
        QTest::keyClick(box, Qt::Key_Tab);
        ASSERT_EQ(frm_setpass->focusWidget(), frm_setpass->chb_showpass);
        QTest::keyClick(frm_setpass->chb_showpass, Qt::Key_Space);
        EXPECT_FALSE(frm_setpass->chb_showpass->isChecked());
        EXPECT_EQ(box->echoMode(), QLineEdit::Password);
        EXPECT_EQ(frm_setpass->focusWidget(), box);
        EXPECT_EQ(box->text(), QStringLiteral("pw3"));
    }));
}

TEST_F(SetPassword, ReopeningEmptiesTheBoxAndKeepsTheCheckBox) {
    start();
    ASSERT_TRUE(inSetPassword([] {
        type("abc");
        click(frm_setpass->chb_showpass);
    }));
    EXPECT_TRUE(frm_setpass->ed_pass->text().isEmpty()); // no password kept while closed
    ASSERT_TRUE(inSetPassword([] {
        EXPECT_TRUE(frm_setpass->ed_pass->text().isEmpty());
        EXPECT_FALSE(frm_setpass->btn_close->isEnabled());
        EXPECT_TRUE(frm_setpass->chb_showpass->isChecked());
        EXPECT_EQ(frm_setpass->ed_pass->echoMode(), QLineEdit::Normal);
        EXPECT_EQ(frm_setpass->focusWidget(), frm_setpass->ed_pass);
        click(frm_setpass->chb_showpass);
        type("x");
        click(frm_setpass->btn_close);
    }));
    ASSERT_TRUE(inSetPassword([] {
        EXPECT_TRUE(frm_setpass->ed_pass->text().isEmpty());
        EXPECT_FALSE(frm_setpass->btn_close->isEnabled());
        EXPECT_FALSE(frm_setpass->chb_showpass->isChecked());
        EXPECT_EQ(frm_setpass->ed_pass->echoMode(), QLineEdit::Password);
    }));
}

TEST_F(SetPassword, EscCancelAndTheCloseBoxStoreNothing) {
    start();
    setPlainRecord(QStringLiteral("keep"));
    const struct {
        const char* name;
        std::function<void()> leave;
    } ways[] = {
        {"Esc", [] { QTest::keyClick(frm_setpass->ed_pass, Qt::Key_Escape); }},
        {"Cancel", [] { click(frm_setpass->btn_cancel); }},
        {"CloseBox", [] { frm_setpass->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        ASSERT_TRUE(inSetPassword([&] {
            type("other");
            way.leave();
            EXPECT_FALSE(frm_setpass->isVisible());
        }));
        EXPECT_EQ(storedRecord(), QStringLiteral("keep"));
    }
    EXPECT_TRUE(kv::passwordMatches(QStringLiteral("keep")));
}

// No button is the default one: Enter neither stores nor closes, nor ticks the check box.
TEST_F(SetPassword, EnterPressesNothing) {
    start();
    ASSERT_TRUE(inSetPassword([] {
        type("pw");
        QTest::keyClick(frm_setpass->ed_pass, Qt::Key_Return);
        QTest::keyClick(frm_setpass->ed_pass, Qt::Key_Enter);
        EXPECT_TRUE(frm_setpass->isVisible());
        QTest::keyClick(frm_setpass->ed_pass, Qt::Key_Tab);
        ASSERT_EQ(frm_setpass->focusWidget(), frm_setpass->chb_showpass);
        QTest::keyClick(frm_setpass->chb_showpass, Qt::Key_Return);
        EXPECT_FALSE(frm_setpass->chb_showpass->isChecked());
        EXPECT_TRUE(frm_setpass->isVisible());
    }));
    EXPECT_FALSE(recordExists());
}

TEST_F(SetPassword, FailedStoreShowsTheErrorAndKeepsTheWindowOpen) {
    start();
    setPlainRecord(QStringLiteral("keep"));
    const QString machine = kv::platform::machineRoot();
    // A machine root below a plain file: nothing can be written there.
    const QString plain = files.write(QStringLiteral("plain"), "");
    ASSERT_TRUE(inSetPassword([&] {
        type("pw");
        kv::platform::setMachineRoot(plain + QStringLiteral("/machine"));
        click(frm_setpass->btn_close);
        kv::platform::setMachineRoot(machine);
        EXPECT_TRUE(frm_setpass->isVisible());
        EXPECT_EQ(frm_setpass->ed_pass->text(), QStringLiteral("pw"));
        EXPECT_TRUE(frm_setpass->btn_close->isEnabled());
    }));
    EXPECT_EQ(shownErrors(), QStringList{QStringLiteral("Failed to set data for 'DestParam'")});
    EXPECT_EQ(storedRecord(), QStringLiteral("keep"));
}

// Centred over the main window each time it opens, wherever that window is.
TEST_F(SetPassword, OpensCentredOverTheMainWindowWhereverItIs) {
    start();
    const QPoint mainBefore(kv::ui::outerLeft(frm_main), kv::ui::outerTop(frm_main));
    const QPoint before = cornerWhenOpened();
    kv::ui::moveOuter(frm_main, 40, 300);
    ASSERT_TRUE(QTest::qWaitFor([] { return frm_main->pos() == QPoint(40, 300); }));
    EXPECT_EQ(cornerWhenOpened() - before, QPoint(40, 300) - mainBefore);
}

// The button bar makes the main window 28 pixels taller, so the centre lies 14 lower.
TEST_F(SetPassword, ButtonBarMovesTheCentreDown) {
    seedFirstRunSettings();
    setInteger(QStringLiteral("Buttons"), 1);
    start();
    const QPoint withBar = cornerWhenOpened();
    frm_main->N21->trigger(); // the bar off
    ASSERT_FALSE(frm_main->N21->isChecked());
    const QPoint withoutBar = cornerWhenOpened();
    EXPECT_EQ(withBar - withoutBar, QPoint(0, 14));
}
