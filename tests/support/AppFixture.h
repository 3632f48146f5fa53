#pragma once
// Runs the program's window set inside a test: a fresh machine root and a fresh
// folder for files, scripted message boxes and file dialogs, the seven windows
// created in their order and the main window shown and activated.
#include "TestFiles.h"
#include "WindowSet.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <Qt>
#include <functional>
#include <gtest/gtest.h>

class QAbstractButton;
class QWidget;

namespace kvtest {

class AppFixture : public ::testing::Test {
public:
    // The one driver of modal windows: the steps run from inside the loop of
    // the first modal window for which `is` holds (a box inside a dialog's own
    // loop too), looked for every few milliseconds for about 5 s. A test's end
    // stops a look still waiting, so none outlives its test.
    static QPointer<QTimer> whenModalIs(std::function<bool(QWidget*)> is,
                                        std::function<void(QWidget*)> steps);
    // The same for any modal window.
    static void whenModal(std::function<void()> steps);
    // Runs `open`, which returns once the window it opened has closed: the
    // steps run inside `w`, then its cancel button is pressed if they left it
    // open. True when the steps ran in `w`.
    static bool inModal(QWidget* w, QAbstractButton* cancel, const std::function<void()>& open,
                        const std::function<void()>& steps);
    // Activates the main window and waits until the application takes it as
    // its active window, which its shortcuts need. (The main window's handle
    // reads active already while the focus is still on a dialog just closed.)
    static bool activateMain();
    // inModal for the window that a shortcut of the main window opens; the
    // shortcut is pressed once the main window is active.
    static bool inWindowOpenedBy(QWidget* window, QAbstractButton* cancel, Qt::Key key,
                                 Qt::KeyboardModifiers mods, const std::function<void()>& steps);
    // Stops the looks of whenModalIs() that found no window (TearDown does).
    static void stopPendingPollers();

protected:
    void SetUp() override;
    void TearDown() override;

    // Creates the windows (creation routines run) without showing the main window.
    void create();
    // create() if needed, then shows the main window and waits for its activation.
    void start();
    // Closes the main window by its title bar (close routine runs).
    void closeMain();
    bool ended() const;

    // Settings of an earlier run with FilePath naming `path`, then start-up.
    void startWithPath(const QString& path);
    // The same with a credential file "creds.txt" holding `content` (its path in cred).
    void startWithFile(const QByteArray& content);
    QByteArray credBytes() const;
    // Start-up with the button bar on, then File > Open of a file with an empty
    // middle line: the list shows its three rows (the start-up reload showed two).
    void startShowingAnEmptyLineWithTheButtonBar();

    // Settings before start: seeds the hive through the store itself.
    void seedFirstRunSettings();
    void setString(const QString& name, const QString& value);
    void setInteger(const QString& name, int value);
    void deleteValue(const QString& name);
    QString hiveText() const;

    // Moves the main window's outer edges there. Just after start-up it may
    // still be settling at its designed place, which undoes a move: the move
    // is made again until it holds.
    static bool moveMainTo(int left, int top);

    // What the list shows, one "login|pass" item a row.
    QStringList listRows() const;
    // A click on a cell of the list (col 0 Login, 1 Pass; rows from 0).
    static void clickCell(int col, int row);
    // Texts of the boxes shown since the test began.
    QStringList shownTexts() const;
    QStringList shownErrors() const;

    TempDir machine;
    TempDir files;
    QString cred;
};

// A left click in the middle of a control, as a person makes it.
void click(QWidget* w);

} // namespace kvtest
