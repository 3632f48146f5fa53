// A clipboard that holds nothing, as one without an owner does after the
// program's own clearing: every box that takes a paste takes it as nothing to
// paste, by keys, a middle click and the context menu, and keeps its text.
#include "AppFixture.h"

#include "MainForm_.h"
#include "add_.h"
#include "addsec_.h"
#include "core/PasswordRecord.h"
#include "pass_.h"
#include "redactor_.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <memory>

using namespace kvtest;

namespace {

// What an X clipboard without an owner gives: data with no format at all.
void emptyTheClipboard() {
    // setMimeData() takes ownership of the object, so the clipboard and the selection each need
    // one of their own.
    QGuiApplication::clipboard()->setMimeData(new QMimeData);
    // The middle click pastes from the selection and not from the clipboard, so this one has to be
    // emptied too.
    QGuiApplication::clipboard()->setMimeData(new QMimeData, QClipboard::Selection);
}

// Takes a line edit, a combo box or a plain text box. Another kind of widget would reach the last
// cast, which then gives null and is dereferenced.
QString textOf(QWidget* box) {
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return line->text();
    if (auto* combo = qobject_cast<QComboBox*>(box))
        return combo->currentText();
    return qobject_cast<QPlainTextEdit*>(box)->toPlainText();
}

// The caller owns the menu, as Qt leaves its deletion to whoever creates it. For a combo box the
// menu comes from its line edit, so the combo box must be editable.
std::unique_ptr<QMenu> contextMenuOf(QWidget* box) {
    if (auto* combo = qobject_cast<QComboBox*>(box))
        box = combo->lineEdit();
    if (auto* line = qobject_cast<QLineEdit*>(box))
        return std::unique_ptr<QMenu>(line->createStandardContextMenu());
    return std::unique_ptr<QMenu>(qobject_cast<QPlainTextEdit*>(box)->createStandardContextMenu());
}

// Each way of pasting, with and without the text selected; what was typed
// stays as it was.
void pasteEveryWay(QWidget* box) {
    box->setFocus();
    QTest::keyClicks(box, QStringLiteral("ab"));
    // Read back instead of assumed to be "ab", because a box can already hold text, as the editor
    // does with the loaded file.
    const QString typed = textOf(box);
    ASSERT_FALSE(typed.isEmpty());
    emptyTheClipboard();
    // The second round matters because a paste replaces the selection: pasting an empty text over
    // it would erase everything.
    for (bool selected : {false, true}) {
        SCOPED_TRACE(selected ? "all selected" : "nothing selected");
        if (selected)
            QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(textOf(box), typed);
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        EXPECT_EQ(textOf(box), typed);
        // The mouse click must go to the child that handles it: the viewport of a text box, the
        // line edit of a combo box.
        QWidget* surface = box;
        if (auto* memo = qobject_cast<QPlainTextEdit*>(box))
            surface = memo->viewport();
        if (auto* combo = qobject_cast<QComboBox*>(box))
            surface = combo->lineEdit();
        QTest::mouseClick(surface, Qt::MiddleButton);
        EXPECT_EQ(textOf(box), typed);
        // Built anew in each round, after the clipboard was emptied, because Qt sets the enabled
        // state of the menu's items when it creates the menu.
        const std::unique_ptr<QMenu> menu = contextMenuOf(box);
        for (QAction* item : menu->actions()) {
            if (item->shortcut() != QKeySequence(QKeySequence::Paste))
                continue;
            EXPECT_FALSE(item->isEnabled());
            item->trigger();
        }
        EXPECT_EQ(textOf(box), typed);
    }
    // A clipboard with text still pastes.
    QGuiApplication::clipboard()->setText(QStringLiteral("zq"));
    // End drops the selection left by the second round, so the paste is appended and replaces
    // nothing: "ab" becomes "abzq".
    QTest::keyClick(box, Qt::Key_End);
    QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(textOf(box), typed + QStringLiteral("zq"));
}

} // namespace

class EmptyClipboard : public AppFixture {};

TEST_F(EmptyClipboard, TheDialogsBoxesPasteNothing) {
    startWithFile("[mail]\r\nbob=hunter2\r\n");
    // The table reads members of the windows, so it has to come after startWithFile().
    const struct {
        const char* name;
        QWidget* window;
        QAbstractButton* cancel;
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        std::vector<QWidget*> boxes;
    } cases[] = {
        {"editor",
         frm_redactor,
         frm_redactor->btn_cencel,
         Qt::Key_R,
         Qt::ControlModifier,
         {frm_redactor->mm_red}},
        {"add record",
         frm_add,
         frm_add->btn_cencel,
         Qt::Key_A,
         Qt::ControlModifier,
         {frm_add->ed_name, frm_add->ed_pass, frm_add->cmb_section}},
        {"set password",
         frm_setpass,
         frm_setpass->btn_cancel,
         Qt::Key_S,
         Qt::ControlModifier | Qt::AltModifier,
         {frm_setpass->ed_pass}},
    };
    for (const auto& c : cases) {
        // Each box gets an opening of its own, closed with Cancel before the next one is tried.
        for (QWidget* box : c.boxes) {
            SCOPED_TRACE(std::string(c.name) + " " + box->objectName().toStdString());
            // The steps first wait until the window is active, so that focus and keys reach the
            // box.
            EXPECT_TRUE(inWindowOpenedBy(c.window, c.cancel, c.key, c.mods, [&] {
                (void)QTest::qWaitFor([&] { return QApplication::activeWindow() == c.window; });
                pasteEveryWay(box);
            }));
        }
    }
}

// Add section opens from Add record.
TEST_F(EmptyClipboard, AddSectionsBoxPastesNothing) {
    startWithFile("[mail]\r\nbob=hunter2\r\n");
    bool ran = false;
    EXPECT_TRUE(inWindowOpenedBy(frm_add, frm_add->btn_cencel, Qt::Key_A, Qt::ControlModifier, [&] {
        // Set up before the click that opens Add section, because the steps have to run while that
        // modal window is open.
        whenModal([&] {
            ran = QApplication::activeModalWidget() == frm_addsec;
            if (ran)
                pasteEveryWay(frm_addsec->ed_addsec);
            // Add section must be closed here if the steps left it open, so that control returns
            // to Add record.
            if (frm_addsec->isVisible())
                QTest::mouseClick(frm_addsec->btn_cencel, Qt::LeftButton);
        });
        QTest::mouseClick(frm_add->btn_addsec, Qt::LeftButton);
    }));
    // Without this check the test would pass even if Add section had not opened and nothing was
    // pasted.
    EXPECT_TRUE(ran);
}

TEST_F(EmptyClipboard, TheLockBoxPastesNothing) {
    cred = files.write("creds.txt", "a=1\r\n");
    // The lock setting and the password are stored before start(), so the program comes up locked
    // with its password box showing.
    seedFirstRunSettings();
    setString("FilePath", cred);
    setInteger("Lock", 1);
    kv::storePassword(QStringLiteral("s3cret"));
    start();
    ASSERT_TRUE(frm_main->ed_passw->isVisible());
    pasteEveryWay(frm_main->ed_passw);
}
