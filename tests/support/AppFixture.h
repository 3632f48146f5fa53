#pragma once
// Runs the program's window set inside a test: a fresh machine root and a fresh
// folder for files, scripted message boxes and file dialogs, the seven windows
// created in their order and the main window shown and activated.
#include "TestFiles.h"
#include "WindowSet.h"

#include <QString>
#include <QStringList>
#include <Qt>
#include <functional>
#include <gtest/gtest.h>

class QAbstractButton;
class QWidget;

namespace kvtest {

class AppFixture : public ::testing::Test {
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

    // Presses the main window's shortcut, runs the steps inside the modal window
    // it opens, then presses that window's cancel button if it is still open.
    // True when the steps ran in that window.
    static bool inWindowOpenedBy(QWidget* window, QAbstractButton* cancel, Qt::Key key,
                                 Qt::KeyboardModifiers mods, const std::function<void()>& steps);

    // Settings before start: seeds the hive through the store itself.
    void seedFirstRunSettings();
    void setString(const QString& name, const QString& value);
    void setInteger(const QString& name, int value);
    void deleteValue(const QString& name);
    QString hiveText() const;

    // What the list shows, one "login|pass" item a row.
    QStringList listRows() const;
    // A click on a cell of the list (col 0 Login, 1 Pass; rows from 0).
    static void clickCell(int col, int row);
    // Texts of the boxes shown since the test began.
    QStringList shownTexts() const;
    QStringList shownErrors() const;

    // Runs steps inside the next modal loop (a dialog's exec()), then lets it return.
    static void whenModal(std::function<void()> steps);
    // Stops the pollers of whenModal() that found no modal window (TearDown does).
    static void stopPendingPollers();
    // Processes events until the condition holds or about 5 s passed.
    static bool waitFor(const std::function<bool()>& cond, int ms = 5000);

    TempDir machine;
    TempDir files;
    QString cred;
};

// A left click in the middle of a control, as a person makes it.
void click(QWidget* w);

} // namespace kvtest
