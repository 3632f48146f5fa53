// The message boxes, the guard around handlers and the file dialogs.
#include "ScriptedPrompts.h"
#include "base/Error.h"
#include "toolkit/FileDialog.h"
#include "toolkit/Guard.h"
#include "toolkit/Prompts.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QSettings>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <sys/stat.h>

using kv::ui::BoxKind;
using kv::ui::FileDialog;
namespace prompts = kvtest::prompts;

namespace {

// Exercises the message boxes, the exception guard and the file dialog in two ways. In scripted
// mode a box is recorded in a shared list and a file dialog takes its answer from a queue, so
// nothing appears. In real mode a zero-delay timer is armed before the blocking call; it fires
// inside the modal event loop, inspects the widget and closes it. Scripted state is shared by the
// whole process, so fixtures reset it before and after each test, and plain tests turn it off
// themselves. The last fixture also redirects Qt's settings path to a temporary folder and checks
// the file mode there.
class ScriptedPrompts : public ::testing::Test {
protected:
    void SetUp() override {
        prompts::setScripted(true);
        prompts::clearShown();
    }
    // Runs even when an ASSERT ended the test early, so scripted mode does not leak into later
    // tests that need real boxes.
    void TearDown() override {
        prompts::clearShown();
        prompts::setScripted(false);
    }
};

TEST_F(ScriptedPrompts, GuardShowsTheErrorTextAndEndsTheHandler) {
    bool afterThrow = false;
    kv::ui::guarded([&] {
        throw kv::Error("Cannot open file %s", QStringLiteral("/no/such.txt"));
        afterThrow = true;
    });
    // Reaching this line shows that the guard swallowed the exception; the flag shows that the
    // rest of the handler was skipped.
    EXPECT_FALSE(afterThrow);
    // Fatal on purpose: the lines below index element 0, which an empty list does not have.
    ASSERT_EQ(prompts::shown().size(), 1);
    EXPECT_EQ(prompts::shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(prompts::shown()[0].text, "Cannot open file /no/such.txt");
    EXPECT_EQ(prompts::shown()[0].caption, QGuiApplication::applicationDisplayName());
    // The comparison above would also hold if both names were empty, so the caption is checked for
    // content too.
    EXPECT_FALSE(prompts::shown()[0].caption.isEmpty());
}

TEST_F(ScriptedPrompts, GuardShowsOtherExceptionsByTheirText) {
    kv::ui::guarded([] { throw std::runtime_error("disk on fire"); });
    ASSERT_EQ(prompts::shown().size(), 1);
    EXPECT_EQ(prompts::shown()[0].kind, BoxKind::Error);
    EXPECT_EQ(prompts::shown()[0].text, "disk on fire");
}

TEST_F(ScriptedPrompts, GuardShowsNothingWhenTheHandlerSucceeds) {
    int runs = 0;
    kv::ui::guarded([&] { ++runs; });
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(prompts::shown().isEmpty());
}

TEST_F(ScriptedPrompts, ConnectGuardedRunsTheSlotInsideTheGuard) {
    QAction action(nullptr);
    kv::ui::connectGuarded(&action, &QAction::triggered, &action,
                           [] { throw kv::Error(QStringLiteral("Stream write error")); });
    // The box is looked for right after this call, so the slot and its guard must run
    // synchronously inside trigger().
    action.trigger();
    ASSERT_EQ(prompts::shown().size(), 1);
    EXPECT_EQ(prompts::shown()[0].text, "Stream write error");
}

TEST_F(ScriptedPrompts, MessageBoxIsRecordedAsAPlainBox) {
    kv::ui::messageBox(QStringLiteral("Невозможно загрузить указанный файл!"));
    ASSERT_EQ(prompts::shown().size(), 1);
    EXPECT_EQ(prompts::shown()[0].kind, BoxKind::Message);
    EXPECT_EQ(prompts::shown()[0].text, "Невозможно загрузить указанный файл!");
}

// Runs check() on the modal box that the call opens, then closes it.
template <class Box> void onNextModal(std::function<void(Box*)> check) {
    // The timer is armed before the caller opens its box and fires in the nested event loop of
    // that box, when it is already the active modal widget. The function object is copied because
    // this function returns before the timer runs; whatever it captured by reference must live
    // until the box call returns.
    QTimer::singleShot(0, [check] {
        auto* box = qobject_cast<Box*>(QApplication::activeModalWidget());
        // A fatal assertion in here leaves the lambda, not the test that armed the timer.
        ASSERT_NE(box, nullptr);
        check(box);
        // Ends the nested event loop; without this the call that opened the box would keep waiting
        // for a user.
        box->done(QDialog::Rejected);
    });
}

TEST(Prompts, RealErrorBoxHasTheErrorIconOkAndTheTitle) {
    prompts::setScripted(false);
    bool seen = false;
    onNextModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->icon(), QMessageBox::Critical);
        EXPECT_EQ(box->text(), "Bad thing");
        EXPECT_EQ(box->windowTitle(), QGuiApplication::applicationDisplayName());
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    });
    kv::ui::errorBox(QStringLiteral("Bad thing"));
    // The checks sit in a timer callback, so without this flag the test could pass with none of
    // them executed.
    EXPECT_TRUE(seen);
}

// A box is centred over the window it speaks for; over a window in a corner of
// the screen (the main window's place) a long text would run past the edges:
// the box stays wholly on the screen, as near the centre as it fits.
TEST(Prompts, BoxOverAWindowInACornerStaysOnTheScreen) {
    prompts::setScripted(false);
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    const QString text = QStringLiteral("Cannot open file /home/someone/a/rather/long/path/to/"
                                        "the/credential/file/that/was/named/once.txt");
    const QSize size(224, 246);
    // QRect::right() and bottom() name the last pixel inside, hence the + 1. On a screen 800 wide
    // starting at 0, right() is 799 and the window goes to x = 800 - 224 = 576, flush with the
    // edge.
    const QPoint corners[] = {
        {screen.right() + 1 - size.width(), screen.top()},
        {screen.right() + 1 - size.width(), screen.bottom() + 1 - size.height()},
        {screen.left(), screen.bottom() + 1 - size.height()}};
    for (const QPoint at : corners) {
        QWidget window;
        window.setFixedSize(size);
        window.move(at);
        window.show();
        QApplication::setActiveWindow(&window);
        // errorBox() gets no parent argument, so the window has to be really active before the box
        // can be placed relative to it.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        bool seen = false;
        onNextModal<QMessageBox>([&](QMessageBox* box) {
            seen = true;
            // Keeps the case meaningful: only a box wider than the window would overrun the edge
            // when centred. A box 400 wide over the window at 576 would span 488 to 888 on an 800
            // wide screen.
            EXPECT_GT(box->width(), size.width());
            // frameGeometry() counts the title bar and borders as well, not just the client area.
            EXPECT_TRUE(screen.contains(box->frameGeometry()))
                << at.x() << "," << at.y() << ": the box stands at " << box->x() << "," << box->y()
                << ", " << box->width() << "x" << box->height();
        });
        kv::ui::errorBox(text);
        EXPECT_TRUE(seen);
    }
}

// As the program is ended from outside nobody may be there to answer: the
// text goes to stderr and the call returns at once.
TEST(Prompts, UnattendedBoxesGoToStderr) {
    prompts::setScripted(false);
    bool shown = false;
    // onNextModal() would fail when no box is up, which is the expected outcome here. If a box
    // does open, this closes it, so the test fails instead of hanging.
    QTimer::singleShot(0, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            shown = true;
            box->done(QDialog::Rejected);
        }
    });
    ::testing::internal::CaptureStderr();
    {
        // Must be alive while errorBox() runs; the block ends its life straight afterwards.
        const kv::ui::prompts::Unattended noBoxes;
        kv::ui::errorBox(QStringLiteral("Failed to set data for 'PosX'"));
    }
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_FALSE(shown);
    EXPECT_NE(said.find("Failed to set data for 'PosX'"), std::string::npos) << said;
    // The timer's lambda refers to the local flag, so it has to fire before this test returns.
    QApplication::processEvents(); // the poll above finds no box
    EXPECT_FALSE(shown);
}

TEST(Prompts, RealMessageBoxHasNoIcon) {
    prompts::setScripted(false);
    bool seen = false;
    onNextModal<QMessageBox>([&](QMessageBox* box) {
        seen = true;
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
    });
    kv::ui::messageBox(QStringLiteral("Note"));
    EXPECT_TRUE(seen);
}

TEST(FileDialogFilter, TurnsPairsIntoQtNameFilters) {
    struct Case {
        QString filter;
        QStringList want;
    };
    // Input is description and pattern in turn, split at each bar. Only the pattern part is
    // rewritten: semicolons become spaces and *.* becomes *, while a *.* inside a description
    // stays. "Lonely|*.a|Trailing" yields one filter, as the last description has no pattern.
    const std::vector<Case> cases = {
        {"Все файлы -> *.*|*.*|Текст -> *.txt|*.txt",
         {"Все файлы -> *.* (*)", "Текст -> *.txt (*.txt)"}},
        {"All files -> *.*|*.*|Text -> *.txt|*.txt",
         {"All files -> *.* (*)", "Text -> *.txt (*.txt)"}},
        {"Pictures|*.png;*.jpg", {"Pictures (*.png *.jpg)"}},
        {"Lonely|*.a|Trailing", {"Lonely (*.a)"}},
        {"", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FileDialog::nameFilters(c.filter), c.want) << c.filter.toStdString();
}

class FileDialogSeam : public ::testing::Test {
protected:
    void SetUp() override { kvtest::dialogs::clearScript(); }
    void TearDown() override { kvtest::dialogs::clearScript(); }
};

TEST_F(FileDialogSeam, QueuedAnswersComeInOrder) {
    FileDialog open(FileDialog::Kind::Open);
    open.filter = QStringLiteral("All|*.*");
    open.initialDir = QStringLiteral("/start");
    kvtest::dialogs::queueAnswer(QStringLiteral("/data/first.txt"));
    // An empty optional stands for the user cancelling.
    kvtest::dialogs::queueAnswer(std::nullopt);

    EXPECT_TRUE(open.execute(nullptr));
    EXPECT_EQ(open.fileName, "/data/first.txt");
    EXPECT_FALSE(open.execute(nullptr)); // cancel keeps the last name
    EXPECT_EQ(open.fileName, "/data/first.txt");
    EXPECT_EQ(kvtest::dialogs::executedCount(), 2);
    // The harness hands back the address of the caller's own dialog, so the pointer is good only
    // while that local object lives.
    ASSERT_EQ(kvtest::dialogs::lastExecuted(), &open);
    EXPECT_EQ(kvtest::dialogs::lastExecuted()->kind(), FileDialog::Kind::Open);
    EXPECT_EQ(kvtest::dialogs::lastExecuted()->filter, "All|*.*");
    EXPECT_EQ(kvtest::dialogs::lastExecuted()->initialDir, "/start");
}

TEST_F(FileDialogSeam, ScriptedWithoutAnAnswerCancels) {
    // No answer is queued, so scripted mode is requested directly; a real dialog would wait for
    // input.
    kvtest::dialogs::setScripted(true);
    FileDialog save(FileDialog::Kind::Save);
    EXPECT_FALSE(save.execute(nullptr));
    EXPECT_TRUE(save.fileName.isEmpty());
    EXPECT_EQ(kvtest::dialogs::executedCount(), 1);
    EXPECT_EQ(kvtest::dialogs::lastExecuted(), &save);
}

class RealFileDialog : public FileDialogSeam {
protected:
    // Shows the dialog, lets check() look at it, then chooses `pick` (empty: cancel).
    bool run(FileDialog& dlg, const std::function<void(QFileDialog*)>& check, const QString& pick) {
        // Capturing by reference is sound because execute() blocks in this same frame until the
        // dialog is closed.
        QTimer::singleShot(0, [&] {
            auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(qt, nullptr);
            check(qt);
            if (pick.isEmpty()) {
                qt->reject();
                return;
            }
            qt->selectFile(pick);
            // QFileDialog declares accept() protected, while it is public in QDialog. The call is
            // virtual, so the file dialog's own version still runs.
            static_cast<QDialog*>(qt)->accept();
        });
        return dlg.execute(nullptr);
    }
    QTemporaryDir dir;
};

TEST_F(RealFileDialog, OpenShowsTheFiltersInTheStartFolderAndTakesANewName) {
    FileDialog open(FileDialog::Kind::Open);
    open.filter = QStringLiteral("Все файлы -> *.*|*.*|Текст -> *.txt|*.txt");
    // The index counts from 1: 2 preselects the text filter, and choosing the first filter below
    // must bring back 1.
    open.filterIndex = 2;
    open.initialDir = dir.path();
    const QString wanted = dir.filePath(QStringLiteral("not-there-yet"));
    const bool chosen = run(
        open,
        [&](QFileDialog* qt) {
            EXPECT_TRUE(qt->testOption(QFileDialog::DontUseNativeDialog));
            EXPECT_TRUE(qt->testOption(QFileDialog::HideNameFilterDetails));
            EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptOpen);
            // AnyFile lets an open dialog accept a name that does not exist, which the chosen
            // "not-there-yet" relies on.
            EXPECT_EQ(qt->fileMode(), QFileDialog::AnyFile);
            EXPECT_TRUE(qt->defaultSuffix().isEmpty());
            EXPECT_EQ(qt->nameFilters(),
                      QStringList({"Все файлы -> *.* (*)", "Текст -> *.txt (*.txt)"}));
            EXPECT_EQ(qt->selectedNameFilter(), "Текст -> *.txt"); // the description shown
            // Canonical paths are compared because the temporary folder may be reached through a
            // symbolic link.
            EXPECT_EQ(QDir(qt->directory()).canonicalPath(), QDir(dir.path()).canonicalPath());
            qt->selectNameFilter(qt->nameFilters().first()); // the user picks "all files"
        },
        wanted);
    EXPECT_TRUE(chosen);
    EXPECT_EQ(QFileInfo(open.fileName).fileName(), "not-there-yet");
    EXPECT_EQ(open.filterIndex, 1);
}

TEST_F(RealFileDialog, SaveOffersTheLastNameAndAsksBeforeOverwriting) {
    // The folder must exist, since canonicalPath() gives an empty string for a missing one and the
    // comparison below would prove nothing.
    QDir().mkpath(dir.filePath(QStringLiteral("sub")));
    FileDialog save(FileDialog::Kind::Save);
    save.filter = QStringLiteral("All|*.*");
    save.overwritePrompt = true;
    save.initialDir = dir.path();
    // Points below initialDir on purpose: the dialog must start in the folder of the last name,
    // not in initialDir.
    save.fileName = dir.filePath(QStringLiteral("sub/list.txt"));
    const bool chosen = run(
        save,
        [&](QFileDialog* qt) {
            EXPECT_EQ(qt->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_FALSE(qt->testOption(QFileDialog::DontConfirmOverwrite));
            EXPECT_EQ(QDir(qt->directory()).canonicalPath(),
                      QDir(dir.filePath(QStringLiteral("sub"))).canonicalPath());
            ASSERT_FALSE(qt->selectedFiles().isEmpty());
            EXPECT_EQ(QFileInfo(qt->selectedFiles().first()).fileName(), "list.txt");
        },
        QString());
    EXPECT_FALSE(chosen);
    EXPECT_EQ(save.fileName, dir.filePath(QStringLiteral("sub/list.txt")));
}

TEST_F(RealFileDialog, SaveWithoutThePromptDoesNotAsk) {
    FileDialog save(FileDialog::Kind::Save);
    // overwritePrompt is left untouched, so this also pins down its default.
    save.initialDir = dir.path();
    run(
        save,
        [](QFileDialog* qt) { EXPECT_TRUE(qt->testOption(QFileDialog::DontConfirmOverwrite)); },
        QString());
}

// Every size, type and date the detail view shows fits its column.
TEST_F(RealFileDialog, DetailColumnsShowTheirTextsWhole) {
    // "1,023.44 KiB" is longer than the sample Qt sizes its column for.
    for (const auto& [name, bytes] :
         {std::pair{"picture.png", 1500}, {"notes.txt", 964}, {"archive.tar.gz", 1048000}}) {
        QFile f(dir.filePath(QLatin1String(name)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The file is flushed and closed when f leaves scope at the end of each pass, before the
        // dialog lists it. 1048000 / 1024 = 1023.4375, just short of a MiB, which gives the long
        // KiB text.
        f.write(QByteArray(bytes, 'x'));
    }
    FileDialog open(FileDialog::Kind::Open);
    open.initialDir = dir.path();
    QStringList cut;
    run(
        open,
        [&](QFileDialog* qt) {
            // This is the object name Qt gives the detail view inside its own dialog, so the
            // lookup depends on Qt's internals.
            auto* view = qt->findChild<QTreeView*>(QStringLiteral("treeView"));
            ASSERT_NE(view, nullptr);
            const auto cutTexts = [view] {
                QStringList out;
                const QModelIndex root = view->rootIndex();
                const QAbstractItemModel* model = view->model();
                // The text starts and ends a few pixels inside its cell.
                const int margin =
                    2 * (view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin) + 1);
                // Columns start at 1 because the name column is not part of the check.
                for (int row = 0; row < model->rowCount(root); ++row)
                    for (int column = 1; column < model->columnCount(root); ++column) {
                        const QString text = model->index(row, column, root).data().toString();
                        // With a text 80 pixels wide and a focus margin of 2, the margin is 2 * (2
                        // + 1) = 6, so a column of 85 is reported and one of 86 is not.
                        if (view->fontMetrics().horizontalAdvance(text) + margin >
                            view->columnWidth(column))
                            out << text;
                    }
                return out;
            };
            (void)QTest::qWaitFor(
                [&] {
                    // The model fills in the background. The row count is tested too, because an
                    // empty list has no cut texts and would end the wait at once. The wait's
                    // result is dropped; the checks after it tell which condition failed.
                    return view->model()->rowCount(view->rootIndex()) == 3 && cutTexts().isEmpty();
                },
                3000);
            ASSERT_EQ(view->model()->rowCount(view->rootIndex()), 3);
            cut = cutTexts();
        },
        QString());
    EXPECT_TRUE(cut.isEmpty()) << cut.join(QLatin1String(", ")).toStdString();
}

TEST(FileDialogPattern, StarMatchesNamesWithoutADot) {
    // "*.*" is turned into "*", which Qt's matcher takes for any name at all.
    const QString pattern = FileDialog::nameFilters(QStringLiteral("All|*.*")).first();
    // Takes what stands between the brackets: "All (*)" becomes "*)" after mid() and "*" after
    // chopped(1).
    const QString inside = pattern.mid(pattern.indexOf(u'(') + 1).chopped(1);
    for (const char* name : {"README", "list.txt", ".hidden", "a.b.c"})
        EXPECT_TRUE(QDir::match(inside, QString::fromLatin1(name))) << name;
}

} // namespace

// Qt keeps the file dialog's state, which names the last folder shown (the
// credential file's), in a settings file of its own: for the owner only.

class DialogState : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(config.isValid());
        // setPath() affects only QSettings objects created later, so it comes before any dialog is
        // shown. It keeps the test away from the user's real settings.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config.path());
        kvtest::dialogs::setScripted(false);
    }
    void TearDown() override {
        // The path is process-wide and the temporary folder goes away with the fixture, so later
        // tests must not be left pointing at it.
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope,
                           QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation));
        kvtest::dialogs::clearScript();
    }
    // Shows a real dialog in the folder and cancels it.
    void showAndCancel(const QString& folder) {
        kv::ui::FileDialog dlg(kv::ui::FileDialog::Kind::Open);
        dlg.initialDir = folder;
        // Armed before execute(), which blocks until this rejects the dialog.
        QTimer::singleShot(0, [] {
            if (auto* qt = qobject_cast<QFileDialog*>(QApplication::activeModalWidget()))
                qt->reject();
        });
        dlg.execute(nullptr);
    }
    QByteArray stateBytes() const {
        QFile f(stateFile());
        // An unreadable file yields empty bytes, so the content check fails cleanly.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    mode_t stateMode() const {
        struct stat st {};
        // The mask drops the file type bits: 0100600 becomes 0600. A missing file gives 0, which
        // cannot be mistaken for the expected mode.
        return ::stat(QFile::encodeName(stateFile()).constData(), &st) == 0 ? st.st_mode & 07777
                                                                            : 0;
    }
    // Qt's own settings use this file name, directly under the path set in SetUp().
    QString stateFile() const { return config.filePath(QStringLiteral("QtProject.conf")); }
    QTemporaryDir config;
    QTemporaryDir folder;
};

TEST_F(DialogState, IsForTheOwnerOnly) {
    showAndCancel(folder.path());
    ASSERT_TRUE(QFileInfo::exists(stateFile()));
    EXPECT_EQ(stateMode(), 0600u);
    EXPECT_TRUE(stateBytes().contains("FileDialog")) << stateBytes().data();

    // One left open to others by an earlier run is closed.
    ASSERT_EQ(::chmod(QFile::encodeName(stateFile()).constData(), 0644), 0);
    showAndCancel(folder.path());
    // The file already existed this time, so restricting the mode only when it is first created
    // would not pass.
    EXPECT_EQ(stateMode(), 0600u);
}
