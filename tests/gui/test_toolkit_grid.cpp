// The name/value list driven by real mouse and key events, offscreen.
#include "toolkit/NameValueGrid.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <functional>
#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using kv::ui::NameValueGrid;

namespace {

// These tests send mouse, wheel and key events to a NameValueGrid and check which cells it
// selects, how it splits and removes rows, and how it scrolls and draws. The fixture records each
// selectCell signal together with the text the grid gives at that moment, and the tests compare
// that record with the list they expect. show() loads contents and then empties the record, so
// tests about signals from the loading itself call setStrings() directly. Cells are written column
// first, while the model's index() takes the row first.
struct Selected {
    int col;
    int row;
    QString text; // what the handler read inside the signal
    bool operator==(const Selected&) const = default;
};

// GoogleTest finds this overload by its name and argument type, and a failed comparison then
// prints (1,0,"pw1") instead of raw bytes.
void PrintTo(const Selected& s, std::ostream* os) {
    *os << "(" << s.col << "," << s.row << ",\"" << s.text.toStdString() << "\")";
}

// The row number is part of both texts, so a recorded text proves which row was read. Both %1
// marks are replaced by the same number: row 3 is "login3=pass3".
QStringList numbered(int count) {
    QStringList lines;
    for (int i = 0; i < count; ++i)
        lines << QStringLiteral("login%1=pass%1").arg(i);
    return lines;
}

class GridTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fixed size, because column widths, page length and scrolling depend on it.
        grid.resize(225, 247);
        QObject::connect(&grid, &NameValueGrid::selectCell, [this](int col, int row) {
            // The text is read inside the signal, since a row may be removed right after it and
            // the same row number then means another line.
            events.push_back({col, row, grid.cellText(col, row)});
        });
        grid.show();
        // Positions and widths are final only once the window is on screen, and the click helpers
        // compute their targets from them.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
        grid.setFocus();
    }

    void show(QStringList lines) {
        // Loading keeps the current cell where it can, so a test that loads twice starts the
        // second time from wherever the first part ended.
        grid.setStrings(std::move(lines));
        // Has to come after setStrings(), which itself emits selectCell when the current row no
        // longer exists.
        events.clear();
    }

    // The result is in viewport coordinates, so the mouse events below go to the viewport and not
    // to the grid.
    QPoint centre(int col, int row) const {
        return grid.visualRect(grid.model()->index(row, col)).center();
    }

    void click(int col, int row) {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, centre(col, row));
    }

    // Sends one raw event at once, for sequences that a plain click can't express. `button` is the
    // one that changed and `held` those that are down afterwards: a drag step has NoButton and
    // LeftButton, a release has LeftButton and NoButton.
    void sendMouse(QEvent::Type type, QPoint at, Qt::MouseButton button, Qt::MouseButtons held) {
        QMouseEvent e(type, at, grid.viewport()->mapToGlobal(at), button, held, {});
        QApplication::sendEvent(grid.viewport(), &e);
    }

    // Keys go to the grid itself, unlike mouse events.
    void key(int k, Qt::KeyboardModifiers mods = {}) { QTest::keyClick(&grid, Qt::Key(k), mods); }

    std::pair<int, int> current() const { return {grid.currentCol(), grid.currentRow()}; }

    NameValueGrid grid;
    std::vector<Selected> events;
};

TEST_F(GridTest, ShowsTheTitlesAndNoRowHeader) {
    const QAbstractItemModel* m = grid.model();
    EXPECT_EQ(m->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), "  Login");
    EXPECT_EQ(m->headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "  Pass");
    EXPECT_FALSE(grid.verticalHeader()->isVisible());
    EXPECT_TRUE(grid.horizontalHeader()->isVisible());
    EXPECT_TRUE(grid.showGrid());
    EXPECT_EQ(grid.palette().color(QPalette::Base), QColor(Qt::white));
}

TEST_F(GridTest, EmptyContentsShowOneRowOfTwoEmptyCells) {
    show({});
    EXPECT_EQ(grid.rowCountShown(), 1);
    // One blank row is shown although the list has no lines, so the number of rows shown and the
    // size of strings() differ here.
    EXPECT_EQ(grid.model()->rowCount(), 1);
    EXPECT_EQ(grid.cellText(0, 0), "");
    EXPECT_EQ(grid.cellText(1, 0), "");
    EXPECT_TRUE(grid.strings().isEmpty());
}

TEST_F(GridTest, SplitsEachLineAtItsFirstEqualsSign) {
    // Each case is the line, then its expected Login and Pass texts. A line without an equals sign
    // goes to Pass as a whole, later equals signs stay in Pass, and spaces are kept on both sides.
    const std::vector<std::tuple<QString, QString, QString>> cases = {
        {"user=pa=ss", "user", "pa=ss"},
        {"=secret", "", "secret"},
        {"login=", "login", ""},
        {"[Mail]", "", "[Mail]"},
        {"=", "", ""},
        {"", "", ""},
        {"  spaced = x ", "  spaced ", " x "},
    };
    QStringList lines;
    for (const auto& c : cases)
        lines << std::get<0>(c);
    show(lines);
    ASSERT_EQ(grid.rowCountShown(), int(cases.size()));
    for (int row = 0; row < int(cases.size()); ++row) {
        EXPECT_EQ(grid.cellText(0, row), std::get<1>(cases[row])) << row;
        EXPECT_EQ(grid.cellText(1, row), std::get<2>(cases[row])) << row;
        // The model's display text is checked as well, as this is what gets painted; cellText()
        // alone wouldn't prove it.
        EXPECT_EQ(grid.model()->index(row, 1).data().toString(), std::get<2>(cases[row]));
    }
}

TEST_F(GridTest, RowsAreEighteenPixelsAndPassFillsTheRest) {
    show(numbered(5));
    for (int row = 0; row < 5; ++row)
        EXPECT_EQ(grid.rowHeight(row), 18);
    EXPECT_EQ(grid.verticalHeader()->sectionResizeMode(0), QHeaderView::Fixed);
    EXPECT_EQ(grid.columnWidth(0), 99);
    // Pass takes what Login and 2 further pixels leave: in a viewport 221 pixels wide that is 221
    // - 99 - 2 = 120.
    EXPECT_EQ(grid.columnWidth(1), grid.viewport()->width() - 99 - 2);
}

TEST_F(GridTest, PassFollowsTheScrollBarAndTheDraggedBorder) {
    // Measured before the rows are added, while there is no vertical scroll bar to take width
    // away.
    const int wide = grid.viewport()->width();
    show(numbered(200));
    // Lets pending layout work finish, so that the scroll bar is visible and the viewport has its
    // new width.
    QApplication::processEvents();
    ASSERT_TRUE(grid.verticalScrollBar()->isVisible());
    EXPECT_LT(grid.viewport()->width(), wide);
    EXPECT_EQ(grid.columnWidth(1), grid.viewport()->width() - 99 - 2);

    // Drag the border between the titles 30 pixels to the right.
    QHeaderView* titles = grid.horizontalHeader();
    // Login covers pixels 0 to 98, so 98 is its last pixel and lies within reach of the resize
    // handle.
    const QPoint border(titles->sectionViewportPosition(0) + 98, titles->height() / 2);
    QTest::mousePress(titles->viewport(), Qt::LeftButton, {}, border);
    // The move is built by hand because it has to say that the left button is still held;
    // otherwise the header wouldn't take it as a drag.
    QMouseEvent move(QEvent::MouseMove, border + QPoint(30, 0),
                     titles->viewport()->mapToGlobal(border + QPoint(30, 0)), Qt::NoButton,
                     Qt::LeftButton, {});
    QApplication::sendEvent(titles->viewport(), &move);
    QTest::mouseRelease(titles->viewport(), Qt::LeftButton, {}, border + QPoint(30, 0));
    // 99 + 30 = 129, and Pass gives up the same 30 pixels.
    EXPECT_EQ(grid.columnWidth(0), 129);
    EXPECT_EQ(grid.columnWidth(1), grid.viewport()->width() - 129 - 2);
    EXPECT_TRUE(events.empty());
}

TEST_F(GridTest, StartsOnThePassCellOfTheFirstRowWithoutAnEvent) {
    // A new grid is used because the fixture's was shown before the test began.
    NameValueGrid fresh;
    int count = 0;
    // Connected before the contents are set, so a signal from loading or from the first display
    // would be counted.
    QObject::connect(&fresh, &NameValueGrid::selectCell, [&] { ++count; });
    fresh.setStrings(numbered(3));
    fresh.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fresh));
    EXPECT_EQ(fresh.currentCol(), 1);
    EXPECT_EQ(fresh.currentRow(), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(GridTest, EveryClickSelectsTheCellAlsoTheCurrentOne) {
    show({"mail=pw1", "bank=pw2"});
    // Unlike a plain current-cell change, a click has to signal even if the cell doesn't change,
    // so both clicks on it are expected in the record.
    click(1, 0); // already current
    click(1, 0);
    click(0, 1);
    const std::vector<Selected> want = {{1, 0, "pw1"}, {1, 0, "pw1"}, {0, 1, "bank"}};
    EXPECT_EQ(events, want);
    EXPECT_EQ(current(), std::make_pair(0, 1));
}

TEST_F(GridTest, ADoubleClickCountsAsTwoClicks) {
    show({"mail=pw1"});
    const QPoint at = centre(0, 0);
    sendMouse(QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    // Qt delivers the second press of a double click as this event type, so the grid has to treat
    // it like a press or the second selection would be lost.
    sendMouse(QEvent::MouseButtonDblClick, at, Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, at, Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(events, (std::vector<Selected>{{0, 0, "mail"}, {0, 0, "mail"}}));
}

TEST_F(GridTest, OtherButtonsAndTheTitleRowSelectNothing) {
    show({"mail=pw1", "bank=pw2"});
    QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, centre(0, 1));
    QTest::mouseClick(grid.viewport(), Qt::MiddleButton, {}, centre(0, 1));
    QHeaderView* titles = grid.horizontalHeader();
    // With Login 99 pixels wide, x = 40 hits the first title and x = 150 the second.
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(40, titles->height() / 2));
    QTest::mouseClick(titles->viewport(), Qt::LeftButton, {}, QPoint(150, titles->height() / 2));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(current(), std::make_pair(1, 0));
}

TEST_F(GridTest, DraggingWithTheLeftButtonSelectsEachCellPassed) {
    show({"a=1", "b=2", "c=3"});
    sendMouse(QEvent::MouseButtonPress, centre(0, 0), Qt::LeftButton, Qt::LeftButton);
    // Still inside the pressed cell, so this step must add no event: a drag signals when it enters
    // another cell, not for every movement.
    sendMouse(QEvent::MouseMove, centre(0, 0) + QPoint(3, 1), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(0, 1), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(1, 1), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(1, 2), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseButtonRelease, centre(1, 2), Qt::LeftButton, Qt::NoButton);
    sendMouse(QEvent::MouseMove, centre(0, 0), Qt::NoButton, Qt::NoButton); // no button: nothing
    const std::vector<Selected> want = {{0, 0, "a"}, {0, 1, "b"}, {1, 1, "2"}, {1, 2, "3"}};
    EXPECT_EQ(events, want);
    EXPECT_EQ(current(), std::make_pair(1, 2));
}

// One key press: the cell it starts from, the key, and the cell that must be current afterwards.
struct KeyCase {
    const char* name;
    std::pair<int, int> from; // col, row
    int key;
    Qt::KeyboardModifiers mods;
    std::pair<int, int> to;
};

TEST_F(GridTest, KeysMoveLikeTheWindowsGrid) {
    // The contents have last + 1 = 30 rows, counted from 0.
    const int last = 29;
    // Home and End move within the row, and with Ctrl they go to the first or last row. Ctrl+Down
    // moves one row like plain Down and does not jump to the end.
    const std::vector<KeyCase> cases = {
        {"Down", {1, 0}, Qt::Key_Down, {}, {1, 1}},
        {"Up", {0, 5}, Qt::Key_Up, {}, {0, 4}},
        {"Left", {1, 5}, Qt::Key_Left, {}, {0, 5}},
        {"Right", {0, 5}, Qt::Key_Right, {}, {1, 5}},
        {"Home", {1, 5}, Qt::Key_Home, {}, {0, 5}},
        {"End", {0, 5}, Qt::Key_End, {}, {1, 5}},
        {"Ctrl+Home", {0, 7}, Qt::Key_Home, Qt::ControlModifier, {0, 0}},
        {"Ctrl+End", {1, 7}, Qt::Key_End, Qt::ControlModifier, {1, last}},
        {"Ctrl+Down", {1, 3}, Qt::Key_Down, Qt::ControlModifier, {1, 4}},
    };
    for (const KeyCase& c : cases) {
        show(numbered(last + 1));
        // Sets the starting cell, since the current one is left over from the previous case. The
        // click signals too, so the record is emptied again before the key.
        click(c.from.first, c.from.second);
        events.clear();
        key(c.key, c.mods);
        ASSERT_EQ(current(), c.to) << c.name;
        ASSERT_EQ(events.size(), 1u) << c.name;
        EXPECT_EQ(events[0],
                  (Selected{c.to.first, c.to.second, grid.cellText(c.to.first, c.to.second)}))
            << c.name;
    }
}

TEST_F(GridTest, PageKeysMoveByAPage) {
    show(numbered(100));
    key(Qt::Key_PageDown);
    ASSERT_EQ(events.size(), 1u);
    const int down = grid.currentRow();
    // A loose bound, because the number of rows on a page depends on the height of the title row.
    EXPECT_GT(down, 5);
    EXPECT_EQ(events[0], (Selected{1, down, QStringLiteral("pass%1").arg(down)}));
    key(Qt::Key_PageUp);
    // Paging up once must undo paging down once exactly, and with one signal.
    EXPECT_EQ(grid.currentRow(), 0);
    EXPECT_EQ(events.size(), 2u);
}

// The list scrolls by whole rows: after any way of scrolling the top row is
// whole and the current row can be seen in full, also at the end of the list.
TEST_F(GridTest, EveryScrollLeavesWholeRows) {
    const auto times = [this](int n, int k) {
        for (int i = 0; i < n; ++i)
            key(k);
    };
    const struct {
        const char* name;
        std::function<void()> scroll;
    } ways[] = {
        {"Ctrl+End", [this] { key(Qt::Key_End, Qt::ControlModifier); }},
        {"PageDown to the end", [&] { times(5, Qt::Key_PageDown); }},
        {"Down to the end", [&] { times(29, Qt::Key_Down); }},
        {"Down a few", [&] { times(15, Qt::Key_Down); }},
        {"Ctrl+End then Up",
         [&] {
             key(Qt::Key_End, Qt::ControlModifier);
             // 29 - 14 = row 15, which makes the view scroll back upwards, so a part row could
             // appear at the other edge.
             times(14, Qt::Key_Up);
         }},
        {"scroll bar to its end",
         [this] { grid.verticalScrollBar()->setValue(grid.verticalScrollBar()->maximum()); }},
        {"wheel down",
         [this] {
             for (int i = 0; i < 10; ++i) {
                 const QPoint at = grid.viewport()->rect().center();
                 // -120 is one notch of an ordinary wheel, turned towards the user.
                 QWheelEvent wheel(at, grid.viewport()->mapToGlobal(at), {}, {0, -120},
                                   Qt::NoButton, {}, Qt::NoScrollPhase, false);
                 QApplication::sendEvent(grid.viewport(), &wheel);
             }
         }},
    };
    for (const auto& way : ways) {
        // 30 rows of 18 pixels need 540, far more than the grid's height of 247, so the list has
        // to scroll.
        show(numbered(30));
        // The view and the current cell are reset separately, because the scroll bar and the wheel
        // move the view without moving the current cell.
        grid.scrollToTop();
        key(Qt::Key_Home, Qt::ControlModifier);
        way.scroll();
        QApplication::processEvents();
        // The row at the viewport's top edge; rowAt() gives -1 when there is none.
        const int top = grid.rowAt(0);
        ASSERT_GE(top, 0) << way.name;
        EXPECT_GT(top, 0) << way.name << ": the list did not scroll";
        // A row cut off at the top would have a negative position, for example -6, though rowAt(0)
        // would still find it.
        EXPECT_EQ(grid.rowViewportPosition(top), 0) << way.name << ": a part row at the top";
        const QRect current = grid.visualRect(grid.currentIndex());
        // Scroll bar and wheel may leave the current row outside the view, which is allowed; it is
        // checked only when part of it can be seen.
        if (current.bottom() >= 0 && current.top() < grid.viewport()->height()) {
            EXPECT_GE(current.top(), 0) << way.name;
            // Both values are the last pixel inside their rectangle, so equal values still mean a
            // fully visible row.
            EXPECT_LE(current.bottom(), grid.viewport()->rect().bottom()) << way.name;
        }
    }
}

TEST_F(GridTest, DownFromTheFirstPassCellSelectsTheSecondPassword) {
    show({"a=first", "b=second"});
    key(Qt::Key_Down);
    EXPECT_EQ(events, (std::vector<Selected>{{1, 1, "second"}}));
}

TEST_F(GridTest, KeysAtTheEdgeAndEditingKeysChangeNothing) {
    // The current cell is (1,0) at this point, at the top and in the last column.
    show({"a=1", "b=2"});
    key(Qt::Key_Up);    // first row
    key(Qt::Key_Right); // last column
    click(1, 1);
    events.clear();
    // Down is included because the current cell is now on the last row, so it has nowhere to go.
    for (int k :
         {Qt::Key_Down, Qt::Key_Insert, Qt::Key_F2, Qt::Key_Return, Qt::Key_Delete, Qt::Key_X})
        key(k);
    key(Qt::Key_Delete, Qt::ControlModifier);
    QTest::keyClicks(&grid, "zz");
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(grid.strings(), QStringList({"a=1", "b=2"}));
    EXPECT_EQ(grid.rowCountShown(), 2);
    EXPECT_EQ(current(), std::make_pair(1, 1));
    // An editor opened in a cell would be a QLineEdit child of the grid.
    EXPECT_EQ(grid.findChild<QLineEdit*>(), nullptr);
    EXPECT_FALSE(grid.model()->flags(grid.model()->index(0, 0)) & Qt::ItemIsEditable);
}

// A row that shows nothing (an empty line, or "=" alone) goes out of the list
// when the current cell leaves it; the handler reads the cell it was told about.
TEST_F(GridTest, LeavingARowThatShowsNothingTakesItOut) {
    // `last` is the cell named in the signal and `current` the one after the removal. In the first
    // case Down signals (1,2,"2"), then the empty row 1 goes and "b=2" moves up, leaving (1,1)
    // current. In the second the cell left lies below the new one, so both agree on (0,0).
    const struct {
        const char* what;
        QStringList rows;
        std::pair<int, int> clicked;
        int key;
        std::pair<int, int> current;
        Selected last;
    } cases[] = {
        {"an empty row, down", {"a=1", "", "b=2"}, {1, 1}, Qt::Key_Down, {1, 1}, {1, 2, "2"}},
        {"an equals sign alone, up", {"a=1", "=", "b=2"}, {0, 1}, Qt::Key_Up, {0, 0}, {0, 0, "a"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        show(c.rows);
        events.clear();
        click(c.clicked.first, c.clicked.second);
        key(c.key);
        EXPECT_EQ(grid.strings(), QStringList({"a=1", "b=2"}));
        EXPECT_EQ(current(), c.current);
        // Taking the row out must not signal a second time, even if the current row gets a new
        // number.
        ASSERT_EQ(events.size(), 2u); // the click, then the key
        EXPECT_EQ(events.back(), c.last);
        // The number may have changed but the line may not: the current row must hold the text
        // that the handler was given.
        EXPECT_EQ(grid.cellText(c.current.first, grid.currentRow()), c.last.text);
    }
}

TEST_F(GridTest, MovingWithinAnEmptyRowOrFromAFullRowKeepsEveryRow) {
    show({"a=1", "", "=x"});
    click(1, 1);
    // The current cell changes but stays in the empty row, so the row isn't left yet and must
    // survive.
    key(Qt::Key_Left); // same row
    EXPECT_EQ(grid.rowCountShown(), 3);

    show({"=x", "b=2"}); // "=x" has a Pass text: not an empty row
    click(0, 0);
    key(Qt::Key_Down);
    EXPECT_EQ(grid.strings(), QStringList({"=x", "b=2"}));
}

TEST_F(GridTest, DraggingOverAnEmptyRowTakesItOutOnceLeft) {
    show({"a=1", "", "b=2", "c=3"});
    sendMouse(QEvent::MouseButtonPress, centre(1, 0), Qt::LeftButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(1, 1), Qt::NoButton, Qt::LeftButton);
    sendMouse(QEvent::MouseMove, centre(1, 2), Qt::NoButton, Qt::LeftButton);
    // The target is computed anew for the release and may now be the row of "c=3"; letting go
    // there must not select it.
    sendMouse(QEvent::MouseButtonRelease, centre(1, 2), Qt::LeftButton, Qt::NoButton);
    EXPECT_EQ(events.back(), (Selected{1, 2, "2"}));
    EXPECT_EQ(grid.strings(), QStringList({"a=1", "b=2", "c=3"}));
    // "b=2" was signalled as row 2 and is row 1 once the empty row has gone, so the text is read
    // through currentRow().
    EXPECT_EQ(grid.cellText(1, grid.currentRow()), "2");
}

TEST_F(GridTest, ShorterContentsMoveTheCurrentCellToTheLastRow) {
    show(numbered(10));
    click(0, 9);
    events.clear();
    // Not show(), which would throw away the signal expected here. Row 9 doesn't exist in three
    // rows, so the current cell goes to row 2 and keeps its column.
    grid.setStrings({"x=1", "y=2", "z=3"});
    EXPECT_EQ(events, (std::vector<Selected>{{0, 2, "z"}}));
    EXPECT_EQ(current(), std::make_pair(0, 2));
}

TEST_F(GridTest, EmptyContentsMoveTheCurrentCellToTheOneRow) {
    show(numbered(4));
    click(1, 3);
    events.clear();
    grid.setStrings({});
    // No lines still show one blank row, so the current cell goes from row 3 to row 0 and the
    // signal carries an empty text.
    EXPECT_EQ(events, (std::vector<Selected>{{1, 0, ""}}));
    EXPECT_EQ(current(), std::make_pair(1, 0));
}

TEST_F(GridTest, ContentsThatStillHaveTheRowKeepTheCurrentCellSilently) {
    show(numbered(10));
    click(0, 2);
    events.clear();
    // Three rows are the fewest that still contain row 2, so this is the limit at which the
    // current cell may stay.
    grid.setStrings(numbered(3));
    grid.setStrings(numbered(50));
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(current(), std::make_pair(0, 2));
    // Shows that the kept cell is the real starting point for keys: the step leads to row 3 of the
    // new contents.
    key(Qt::Key_Down);
    EXPECT_EQ(events, (std::vector<Selected>{{0, 3, "login3"}}));
}

TEST_F(GridTest, AMillionRowsAreShownAndReachable) {
    // Rows are counted from 0, so the last of the million is 999999.
    show(numbered(1000000));
    EXPECT_EQ(grid.rowCountShown(), 1000000);
    key(Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(events, (std::vector<Selected>{{1, 999999, "pass999999"}}));
    EXPECT_EQ(grid.rowHeight(999999), 18);
}

} // namespace

// A cell longer than its column shows the part that fits, ending in "…", and
// a megabyte in it looks exactly like a few hundred characters.
TEST_F(GridTest, LongCellIsDrawnElided) {
    const QString many(200, u'w');
    // Taken once and used for all pictures: each has a single row, so the cell keeps its place and
    // size.
    const QRect cell = grid.visualRect(grid.model()->index(0, 1));
    const QString elided = grid.fontMetrics().elidedText(many, Qt::ElideRight, cell.width() - 2);
    // Makes sure that 200 characters really are too wide, or the comparisons below would prove
    // nothing about shortening.
    ASSERT_TRUE(elided.endsWith(QChar(0x2026)));
    const auto drawn = [&](const QString& pass) {
        show({QStringLiteral("login=") + pass});
        // Makes the Login cell current, so that the Pass cell is painted without the look of a
        // current cell.
        grid.setCurrentIndex(grid.model()->index(0, 0));
        return grid.viewport()->grab(cell).toImage();
    };
    // 1 << 20 is 1,048,576 characters.
    const QImage huge = drawn(QString(1 << 20, u'w'));
    EXPECT_EQ(huge, drawn(many));
    EXPECT_EQ(huge, drawn(elided));
    // Guards against pictures that are equal because no text was painted: a short text must look
    // different.
    EXPECT_NE(huge, drawn(QStringLiteral("www")));
}
