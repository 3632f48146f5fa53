// The first-start hint: drawn by the empty list while no file is named, in the
// interface language, and gone once a file is.
#include "AppFixture.h"
#include "ScriptedPrompts.h"

#include "MainForm_.h"
#include "toolkit/FileDialog.h"

#include <QApplication>
#include <QImage>
#include <QTest>

using kvtest::AppFixture;

namespace {

// Grey ink drawn in the list's white area below its one row.
bool hintDrawn() {
    auto* grid = frm_main->str_vernat;
    const QImage shot = grid->viewport()->grab().toImage();
    const int top = grid->rowHeight(0) + 4;
    for (int y = top; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (shot.pixelColor(x, y) != grid->palette().color(QPalette::Base))
                return true;
    return false;
}

} // namespace

class FirstStartHint : public AppFixture {};

TEST_F(FirstStartHint, TheFirstStartShowsItInRussian) {
    start();
    EXPECT_TRUE(frm_main->str_vernat->hintVisible());
    EXPECT_TRUE(hintDrawn());
    EXPECT_TRUE(frm_main->str_vernat->hintText().contains(QStringLiteral("Ctrl+N")));
    EXPECT_TRUE(frm_main->str_vernat->hintText().contains(QStringLiteral("Файл > Новый")));
    EXPECT_EQ(listRows(), QStringList{"|"}); // the list itself is as it was
}

TEST_F(FirstStartHint, EnglishShowsItInEnglish) {
    seedFirstRunSettings();
    setString(QStringLiteral("Lang"), QStringLiteral("en"));
    start();
    EXPECT_TRUE(frm_main->str_vernat->hintVisible());
    EXPECT_TRUE(frm_main->str_vernat->hintText().contains(QStringLiteral("File > New (Ctrl+N)")));
    EXPECT_TRUE(frm_main->str_vernat->hintText().contains(QStringLiteral("alice=secret")));
}

TEST_F(FirstStartHint, ANewFileTakesItAway) {
    start();
    kvtest::dialogs::queueAnswer(files.path() + QStringLiteral("/new.txt"));
    QTest::keyClick(frm_main, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(frm_main->str_vernat->hintVisible());
    EXPECT_FALSE(hintDrawn());
}

TEST_F(FirstStartHint, NotShownWithAFile) {
    startWithFile("[Mail]\r\nalice=1\r\n");
    EXPECT_FALSE(frm_main->str_vernat->hintVisible());
}

// A named file that did not load leaves the design row, but the user has begun.
TEST_F(FirstStartHint, NotShownWhenTheNamedFileIsMissing) {
    startWithPath(files.path() + QStringLiteral("/gone.txt"));
    EXPECT_EQ(listRows(), QStringList{"|"});
    EXPECT_FALSE(frm_main->str_vernat->hintVisible());
    EXPECT_FALSE(hintDrawn());
}
