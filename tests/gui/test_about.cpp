// The About window, opened from the main window's Help menu and driven with the
// mouse and the keyboard; what it asks the shell to open is recorded.
#include "AppFixture.h"
#include "OpenedDocuments.h"

#include "MainForm_.h"
#include "about_.h"
#include "toolkit/Geometry.h"

#include <QApplication>
#include <QBitmap>
#include <QScreen>
#include <QTest>

using namespace kvtest;

namespace {

const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);

// The colour the link's text is drawn in.
QColor colourOf(const QLabel* link) {
    return link->palette().color(link->foregroundRole());
}

bool drawnWith(QLabel* link, const QColor& colour) {
    const QImage drawn = link->grab().toImage();
    for (int y = 0; y < drawn.height(); ++y)
        for (int x = 0; x < drawn.width(); ++x)
            if (drawn.pixelColor(x, y) == colour)
                return true;
    return false;
}

// A point of the window's own surface: between the links and the badge.
const QPoint kBareSurface(220, 70);

} // namespace

class AboutWindow : public AppFixture {
protected:
    // Help > About, the steps inside the window, then OK if it is still open.
    // True when the steps ran in the About window.
    static bool inAbout(const std::function<void()>& steps) {
        return inModal(
            frm_about, frm_about->btn_close, [] { frm_main->N13->trigger(); }, steps);
    }

    // The offscreen platform sends a pointer move to the first window that holds
    // the point, whatever lies on top: the main window is moved off the corner.
    // Just after start-up it may still be settling at its designed place, which
    // undoes a move; the move is made again until it holds.
    static void keepTheMainWindowFromUnderThePointer() {
        ASSERT_TRUE(moveMainTo(0, QGuiApplication::primaryScreen()->geometry().height() / 2));
    }

    static bool atTopRight() {
        const int screenWidth = QGuiApplication::primaryScreen()->geometry().width();
        return kv::ui::outerLeft(frm_about) == screenWidth - kv::ui::outerSize(frm_about).width() &&
               kv::ui::outerTop(frm_about) == 0;
    }

    QStringList opened;
    // Nothing reaches the desktop's handlers: each address is kept instead.
    kvtest::OpenedDocuments catcher{[this](const QString& document) { opened << document; }};
};

TEST_F(AboutWindow, OpensAtTheTopRightCornerWhereverTheMainWindowIs) {
    start();
    frm_main->move(40, 120);
    for (int showing = 1; showing <= 2; ++showing) {
        SCOPED_TRACE(showing);
        ASSERT_TRUE(inAbout([] {
            (void)QTest::qWaitFor(atTopRight,
                                  1000); // the frame appears shortly after the window is mapped
            EXPECT_TRUE(atTopRight())
                << kv::ui::outerLeft(frm_about) << "," << kv::ui::outerTop(frm_about);
        }));
    }
    EXPECT_EQ(frm_about->parentWidget(), frm_main);
}

// Esc presses OK, also from the thanks list; the title bar's close box closes too.
TEST_F(AboutWindow, EscOkAndTheCloseBoxCloseIt) {
    start();
    const struct {
        const char* name;
        std::function<void()> close;
    } ways[] = {
        {"Esc", [] { QTest::keyClick(frm_about, Qt::Key_Escape); }},
        {"Esc in the list",
         [] {
             frm_about->Memo1->setFocus();
             QTest::keyClick(frm_about->Memo1, Qt::Key_Escape);
         }},
        {"OK", [] { QTest::mouseClick(frm_about->btn_close, Qt::LeftButton); }},
        {"Enter on OK", [] { QTest::keyClick(frm_about->btn_close, Qt::Key_Return); }},
        {"close box", [] { frm_about->close(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.name);
        bool closed = false;
        bool ran = false;
        whenModal([&] {
            ran = QApplication::activeModalWidget() == frm_about;
            way.close();
            closed = !frm_about->isVisible();
            frm_about->hide(); // never leave the loop running
        });
        frm_main->N13->trigger();
        EXPECT_TRUE(ran);
        EXPECT_TRUE(closed);
    }
}

// The pointer over a link turns it maroon; the bare surface turns both blue;
// the pictures, the list and the button leave the colours as they are, and the
// colours stay over a new showing.
TEST_F(AboutWindow, LinksTurnMaroonUnderThePointerAndBlueOverTheBareSurface) {
    start();
    keepTheMainWindowFromUnderThePointer();
    ASSERT_TRUE(inAbout([] {
        ASSERT_EQ(frm_about->childAt(kBareSurface), nullptr);
        EXPECT_EQ(colourOf(frm_about->lb_url), kBlue);
        EXPECT_EQ(colourOf(frm_about->lb_mailto), kBlue);

        QTest::mouseMove(frm_about->lb_url);
        EXPECT_EQ(colourOf(frm_about->lb_url), kMaroon);
        EXPECT_EQ(colourOf(frm_about->lb_mailto), kBlue);
        QTest::mouseMove(frm_about->lb_mailto);
        EXPECT_EQ(colourOf(frm_about->lb_mailto), kMaroon);
        EXPECT_EQ(colourOf(frm_about->lb_url), kMaroon);

        for (QWidget* other :
             {static_cast<QWidget*>(frm_about->Image1), static_cast<QWidget*>(frm_about->Image2),
              static_cast<QWidget*>(frm_about->Memo1),
              static_cast<QWidget*>(frm_about->btn_close)}) {
            SCOPED_TRACE(other->objectName().toStdString());
            QTest::mouseMove(other);
            EXPECT_EQ(colourOf(frm_about->lb_url), kMaroon);
            EXPECT_EQ(colourOf(frm_about->lb_mailto), kMaroon);
        }

        QTest::mouseMove(frm_about, kBareSurface);
        EXPECT_EQ(colourOf(frm_about->lb_url), kBlue);
        EXPECT_EQ(colourOf(frm_about->lb_mailto), kBlue);

        QTest::mouseMove(frm_about->lb_mailto);
    }));
    ASSERT_TRUE(inAbout([] {
        EXPECT_EQ(colourOf(frm_about->lb_mailto), kMaroon);
        EXPECT_EQ(colourOf(frm_about->lb_url), kBlue);
    }));
}

TEST_F(AboutWindow, LinksAndTheBadgeOpenTheirAddresses) {
    start();
    EXPECT_EQ(frm_about->lb_mailto->text(), "mailto: kv@example.org");
    const struct {
        QWidget* control;
        const char* document;
    } links[] = {
        {frm_about->lb_url, "https://kv.example.org/"},
        {frm_about->lb_mailto, "mailto:kv@example.org"}, // no blank after the colon
        {frm_about->Image2, "https://kv.example.org/about"},
    };
    for (const auto& link : links) {
        SCOPED_TRACE(link.document);
        opened.clear();
        ASSERT_TRUE(inAbout([&] {
            QTest::mouseClick(link.control, Qt::LeftButton);
            EXPECT_TRUE(frm_about->isVisible()); // the window stays open
        }));
        EXPECT_EQ(opened, QStringList{link.document});
    }
    EXPECT_EQ(frm_about->lb_url->text(), links[0].document);
}

// A press on a link that is released elsewhere, or a click of the other button,
// opens nothing.
TEST_F(AboutWindow, OnlyALeftClickOnALinkOpensIt) {
    start();
    ASSERT_TRUE(inAbout([] {
        QLabel* link = frm_about->lb_url;
        QTest::mousePress(link, Qt::LeftButton);
        QTest::mouseRelease(link, Qt::LeftButton, {}, QPoint(link->width() + 20, 2));
        QTest::mouseClick(frm_about->lb_mailto, Qt::RightButton);
        QTest::mouseClick(frm_about->Image1, Qt::LeftButton);
        QTest::mouseClick(frm_about, Qt::LeftButton, {}, kBareSurface);
    }));
    EXPECT_TRUE(opened.isEmpty()) << opened.join(' ').toStdString();
}

TEST_F(AboutWindow, CaptionFollowsTheLanguageAndOkStaysOk) {
    start();
    const struct {
        QAction* item;
        const char* caption;
    } switches[] = {{frm_main->English1, "About..."}, {frm_main->N20, "О..."}};
    for (const auto& s : switches) {
        SCOPED_TRACE(s.caption);
        s.item->trigger();
        ASSERT_TRUE(inAbout([&] {
            EXPECT_EQ(frm_about->windowTitle(), s.caption);
            EXPECT_EQ(frm_about->btn_close->text(), "OK");
            EXPECT_EQ(frm_about->lb_url->text(), "https://kv.example.org/");
        }));
    }
}

// The window as designed: fixed size, dialog frame, controls where they belong.
// What the window shows: its caption, a fixed size with a close box only, the
// form's face, the icon at the top left with the links beside it, the badge at
// the top right with OK below it, and nothing drawn over anything else.
TEST_F(AboutWindow, ShowsItsPartsInTheirPlaces) {
    start();
    ASSERT_TRUE(inAbout([] {
        EXPECT_EQ(frm_about->windowTitle(), "О...");
        EXPECT_EQ(frm_about->minimumSize(), frm_about->maximumSize());
        const Qt::WindowFlags flags = frm_about->windowFlags();
        EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
        EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
        EXPECT_EQ(frm_about->palette().color(frm_about->backgroundRole()),
                  QApplication::palette().color(QPalette::Button));
        EXPECT_EQ(frm_about->font().family(), "MS Sans Serif");
        EXPECT_EQ(frm_about->btn_close->text(), "OK");

        const QRect icon = frm_about->Image1->geometry();
        const QRect badge = frm_about->Image2->geometry();
        const QRect ok = frm_about->btn_close->geometry();
        const QRect web = frm_about->lb_url->geometry();
        const QRect mail = frm_about->lb_mailto->geometry();
        const QRect thanks = frm_about->Memo1->geometry();
        const QRect client = frm_about->rect();
        for (const QRect& r : {icon, badge, ok, web, mail})
            EXPECT_TRUE(client.contains(r));
        EXPECT_LT(icon.right(), std::min(web.left(), mail.left()));
        EXPECT_LT(std::max(web.right(), mail.right()), badge.left());
        EXPECT_LT(badge.bottom(), ok.top());
        EXPECT_LT(thanks.right(), ok.left());
        EXPECT_GT(badge.center().x(), client.center().x());
        const QList<QRect> parts{icon, badge, ok, web, mail, thanks};
        for (qsizetype i = 0; i < parts.size(); ++i)
            for (qsizetype j = i + 1; j < parts.size(); ++j)
                EXPECT_FALSE(parts[i].intersects(parts[j])) << i << " and " << j;
    }));
}

// Links start at their design place and take the size of their text.
TEST_F(AboutWindow, LinksLookLikeLinksAndFitTheirText) {
    create();
    const struct {
        QLabel* link;
        QPoint at;
    } links[] = {{frm_about->lb_url, {56, 6}}, {frm_about->lb_mailto, {56, 26}}};
    for (const auto& l : links) {
        SCOPED_TRACE(l.link->objectName().toStdString());
        EXPECT_EQ(l.link->pos(), l.at);
        EXPECT_EQ(l.link->size(), l.link->sizeHint());
        EXPECT_EQ(l.link->font().family(), "MS Sans Serif");
        EXPECT_EQ(l.link->font().pixelSize(), 13);
        EXPECT_TRUE(l.link->font().underline());
        EXPECT_EQ(l.link->cursor().shape(), Qt::PointingHandCursor);
        EXPECT_EQ(colourOf(l.link), kBlue);
        EXPECT_TRUE(drawnWith(l.link, kBlue));                         // the underline at least
        EXPECT_LT(l.link->geometry().right(), frm_about->Image2->x()); // clear of the badge
    }
    EXPECT_EQ(frm_about->Image2->cursor().shape(), Qt::PointingHandCursor);
}

// The icon unscaled at the top left; the badge at its own size with the colour
// of its bottom left pixel left out.
TEST_F(AboutWindow, PicturesAtTheirOwnSizeWithTheBadgesCornerColourSeeThrough) {
    create();
    QPixmap icon, badge;
    ASSERT_TRUE(inAbout([&] {
        icon = frm_about->Image1->pixmap();
        badge = frm_about->Image2->pixmap();
    }));
    EXPECT_EQ(icon.size(), QSize(32, 32));
    ASSERT_EQ(badge.size(), QSize(114, 41));
    for (QLabel* picture : {frm_about->Image1, frm_about->Image2}) {
        EXPECT_FALSE(picture->hasScaledContents());
        EXPECT_EQ(picture->alignment(), Qt::AlignLeft | Qt::AlignTop);
    }
    const QImage drawn = badge.toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(qAlpha(drawn.pixel(0, 40)), 0);    // bottom left: the see-through colour
    EXPECT_EQ(qAlpha(drawn.pixel(113, 0)), 0);   // the same colour elsewhere
    EXPECT_EQ(qAlpha(drawn.pixel(57, 20)), 255); // the plate itself
}

TEST_F(AboutWindow, ThanksListIsAQuietReadOnlyText) {
    create();
    QPlainTextEdit* memo = frm_about->Memo1;
    EXPECT_TRUE(memo->isReadOnly());
    EXPECT_EQ(memo->frameShape(), QFrame::NoFrame);
    EXPECT_EQ(memo->palette().color(QPalette::Base), frm_about->palette().color(QPalette::Button));
    const QStringList lines = memo->toPlainText().split('\n');
    ASSERT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[0], "Special thanks to:");
    EXPECT_FALSE(lines[1].isEmpty());
    EXPECT_EQ(lines[2], "Thanks to:");
    EXPECT_TRUE(lines[3].contains(", "));
    EXPECT_TRUE(lines[4].contains(", "));
    EXPECT_TRUE(lines[4].endsWith("..."));
}

// OK first, the thanks list second.
TEST_F(AboutWindow, TabGoesFromOkToTheThanksList) {
    start();
    ASSERT_TRUE(inAbout([] {
        (void)QTest::qWaitFor([] { return frm_about->btn_close->hasFocus(); }, 1000);
        EXPECT_TRUE(frm_about->btn_close->hasFocus());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_TRUE(frm_about->Memo1->hasFocus());
    }));
}

// Each opening starts at OK, also after the last one was left from a link:
// Enter then closes the window and opens nothing.
TEST_F(AboutWindow, EachOpeningStartsAtOk) {
    start();
    ASSERT_TRUE(inAbout([] {
        ASSERT_TRUE(QTest::qWaitFor([] { return frm_about->btn_close->hasFocus(); }, 1000));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        ASSERT_EQ(QApplication::focusWidget(), frm_about->lb_url);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    bool closed = false;
    ASSERT_TRUE(inAbout([&] {
        (void)QTest::qWaitFor([] { return frm_about->btn_close->hasFocus(); }, 1000);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        closed = !frm_about->isVisible();
    }));
    EXPECT_TRUE(closed);
    EXPECT_TRUE(opened.isEmpty()) << opened.join(u' ').toStdString();
}
