// While a modal window is open, an iconify of any of the program's windows is
// undone, and what asks for the program (the tray icon, a second start)
// brings the open modal window forward instead of opening another one.
#include "AppFixture.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "add_.h"
#include "options_.h"
#include "pass_.h"
#include "redactor_.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <vector>

using kvtest::AppFixture;

class ModalInSight : public AppFixture {
protected:
    // The window manager iconifies the windows one after the other (a panel's
    // "show desktop", or a group iconified with the window it was asked for).
    static void iconify(std::initializer_list<QWidget*> windows) {
        for (QWidget* w : windows)
            w->setWindowState(w->windowState() | Qt::WindowMinimized);
    }
    // The window's focused widget and, for a text box, what it holds.
    static QString focusedText(const QWidget* window) {
        QWidget* w = window->focusWidget();
        if (!w)
            return {};
        QString text = w->objectName();
        if (auto* box = qobject_cast<QLineEdit*>(w))
            text += QLatin1Char(':') + box->text();
        else if (auto* memo = qobject_cast<QPlainTextEdit*>(w))
            text += QLatin1Char(':') + memo->toPlainText();
        return text;
    }
    static bool inSight(const QWidget* modal) {
        return modal->isVisible() && !modal->isMinimized() &&
               QApplication::activeModalWidget() == modal;
    }
};

// Each modal window and the main window beneath it come back, and the modal
// window keeps what was typed into it.
TEST_F(ModalInSight, AnIconifyOfAModalWindowOrTheMainWindowIsUndone) {
    start();
    const struct {
        const char* name;
        QWidget* window;
        QAbstractButton* cancel;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
    } cases[] = {
        {"editor", frm_redactor, frm_redactor->btn_cencel, Qt::Key_R, Qt::ControlModifier},
        {"set password", frm_setpass, frm_setpass->btn_cancel, Qt::Key_S,
         Qt::ControlModifier | Qt::AltModifier},
        {"chooser", frm_options, frm_options->btn_cencel, Qt::Key_F, Qt::ControlModifier},
        {"add record", frm_add, frm_add->btn_cencel, Qt::Key_A, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool modalFirst : {true, false}) {
            bool back = false;
            bool mainBack = false;
            QString before;
            QString after;
            EXPECT_TRUE(inWindowOpenedBy(c.window, c.cancel, c.key, c.mods, [&] {
                (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == c.window; });
                QTest::keyClicks(c.window->focusWidget(), QStringLiteral("zq"));
                before = focusedText(c.window);
                if (modalFirst)
                    iconify({c.window, frm_main});
                else
                    iconify({frm_main, c.window});
                back =
                    QTest::qWaitFor([&] { return inSight(c.window) && !frm_main->isMinimized(); });
                mainBack = frm_main->isVisible();
                after = focusedText(c.window);
            }));
            EXPECT_TRUE(back);
            EXPECT_TRUE(mainBack);
            EXPECT_EQ(after, before);
        }
        EXPECT_TRUE(QTest::qWaitFor([] { return QApplication::activeWindow() == frm_main; }));
    }
}

// The icon's Add while another modal window is open opens no Add record over
// it (its menu stays reachable, a StatusNotifierItem host's too): the open
// window comes forward.
TEST_F(ModalInSight, TheIconsAddBringsTheOpenModalWindowForward) {
    start();
    bool addOpened = false;
    bool editorInFront = false;
    const auto steps = [&] {
        iconify({frm_redactor});
        QTimer::singleShot(100, [&] {
            addOpened = frm_add->isVisible();
            if (addOpened)
                frm_add->reject();
        });
        frm_main->N4->trigger();
        editorInFront = QTest::qWaitFor(
            [] { return inSight(frm_redactor) && QApplication::activeWindow() == frm_redactor; });
    };
    EXPECT_TRUE(inWindowOpenedBy(frm_redactor, frm_redactor->btn_cencel, Qt::Key_R,
                                 Qt::ControlModifier, steps));
    EXPECT_FALSE(addOpened);
    EXPECT_TRUE(editorInFront);
}

// With the main window in the tray and Add record opened from the icon's
// menu, an iconify of Add record is undone and it stays the only window; a
// double click on the icon and a second start show the main window again
// with Add record in front.
TEST_F(ModalInSight, TheTrayAndASecondStartShowTheMainWindowWithTheModalWindowInFront) {
    start();
    frm_main->hide();
    const struct {
        const char* name;
        void (*request)();
    } requests[] = {
        {"a double click", [] { frm_main->TrayNotify(kv::platform::kWmLButtonDblClk); }},
        {"a second start", [] { frm_main->SecondStartShow(); }},
    };
    bool alone = false;
    std::vector<bool> inFront;
    whenModal([&] {
        iconify({frm_add});
        alone = QTest::qWaitFor([] { return inSight(frm_add); }) && !frm_main->isVisible();
        for (const auto& r : requests) {
            iconify({frm_add});
            r.request();
            inFront.push_back(QTest::qWaitFor([] {
                return inSight(frm_add) && QApplication::activeWindow() == frm_add &&
                       frm_main->isVisible() && !frm_main->isMinimized();
            }));
            frm_main->hide(); // back in the tray for the next request
        }
        QTest::mouseClick(frm_add->btn_cencel, Qt::LeftButton);
    });
    frm_main->N4->trigger();
    ASSERT_TRUE(QTest::qWaitFor([] { return !frm_add->isVisible(); }));
    EXPECT_TRUE(alone);
    ASSERT_EQ(inFront.size(), std::size(requests));
    for (size_t i = 0; i < inFront.size(); ++i) {
        SCOPED_TRACE(requests[i].name);
        EXPECT_TRUE(inFront[i]);
    }
}
