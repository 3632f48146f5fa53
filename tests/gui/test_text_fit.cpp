// Every caption, label, button, box and menu title of the seven windows is
// drawn whole in its control, in both languages: the control's text, measured
// with the font it is drawn in, fits the rectangle the style gives it.
#include "AppFixture.h"

#include "MainForm_.h"
#include "WindowSet.h"
#include "about_.h"
#include "add_.h"
#include "addsec_.h"
#include "options_.h"
#include "pass_.h"
#include "redactor_.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <optional>

using kvtest::AppFixture;

namespace {

QString where(const QWidget* w) {
    return w->window()->objectName() + "/" + w->objectName();
}

QString tooSmall(const QWidget* w, const QString& text, QSize needed, QSize room) {
    return QStringLiteral("%1: \"%2\" needs %3x%4, has %5x%6")
        .arg(where(w), text)
        .arg(needed.width())
        .arg(needed.height())
        .arg(room.width())
        .arg(room.height());
}

bool fits(QSize needed, QSize room) {
    return needed.width() <= room.width() && needed.height() <= room.height();
}

// The controls of the program's .ui files and code; Qt's inner parts of a
// control (a combo box's line edit, scroll areas) are left to their control.
QList<QWidget*> controlsOf(QWidget* window) {
    QList<QWidget*> out;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        const QString name = w->objectName();
        if (w->window() == window && !name.isEmpty() && !name.startsWith(QLatin1String("qt_")))
            out << w;
    }
    return out;
}

void checkLabel(const QLabel* l, QStringList& faults) {
    if (l->text().isEmpty())
        return;
    if (!fits(l->sizeHint(), l->size()))
        faults << tooSmall(l, l->text(), l->sizeHint(), l->size());
    // A label that sized itself to its text may still run out of its window.
    const QRect room(QPoint(0, 0), l->parentWidget()->size());
    if (!room.contains(l->geometry()))
        faults << where(l) + ": \"" + l->text() + "\" runs out of its window";
}

void checkButton(QAbstractButton* b, QStringList& faults) {
    if (b->text().isEmpty())
        return;
    QStyleOptionButton opt;
    opt.initFrom(b);
    opt.text = b->text();
    QStyle::SubElement contents = QStyle::SE_PushButtonContents;
    if (qobject_cast<QCheckBox*>(b))
        contents = QStyle::SE_CheckBoxContents;
    else if (auto* push = qobject_cast<QPushButton*>(b)) {
        if (push->autoDefault())
            opt.features |= QStyleOptionButton::AutoDefaultButton;
        if (push->isDefault())
            opt.features |= QStyleOptionButton::DefaultButton;
    } else {
        return; // the bar's picture buttons have no text
    }
    const QRect room = b->style()->subElementRect(contents, &opt, b);
    const QSize needed = b->fontMetrics().size(Qt::TextShowMnemonic, b->text());
    if (!fits(needed, room.size()))
        faults << tooSmall(b, b->text(), needed, room.size());
}

void checkLineEdit(const QLineEdit* e, QStringList& faults) {
    if (e->minimumSizeHint().height() > e->height())
        faults << tooSmall(e, QStringLiteral("(a line)"), e->minimumSizeHint(), e->size());
}

// The drive box lists the machine's mount points: data, like a file name.
void checkComboBox(QComboBox* c, QStringList& faults) {
    if (c == frm_options->drive)
        return;
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    opt.frame = c->hasFrame();
    const QRect room =
        c->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    for (int i = 0; i < c->count(); ++i) {
        const QSize needed = c->fontMetrics().size(Qt::TextSingleLine, c->itemText(i));
        if (!fits(needed, room.size()))
            faults << tooSmall(c, c->itemText(i), needed, room.size());
    }
}

// The top-level menus stand side by side in the window's width.
void checkMenuBar(QMenuBar* bar, QStringList& faults) {
    bar->adjustSize();
    bar->resize(bar->window()->width(), bar->heightForWidth(bar->window()->width()));
    for (QAction* a : bar->actions()) {
        if (!a->isVisible())
            continue;
        const QRect at = bar->actionGeometry(a);
        if (at.isEmpty() || !bar->rect().contains(at))
            faults << where(bar) + ": \"" + a->text() + "\" does not fit beside the others";
    }
}

QStringList faultsOf(QWidget* window) {
    QStringList faults;
    for (QWidget* w : controlsOf(window)) {
        if (auto* l = qobject_cast<QLabel*>(w))
            checkLabel(l, faults);
        else if (auto* b = qobject_cast<QAbstractButton*>(w))
            checkButton(b, faults);
        else if (auto* e = qobject_cast<QLineEdit*>(w))
            checkLineEdit(e, faults);
        else if (auto* c = qobject_cast<QComboBox*>(w))
            checkComboBox(c, faults);
        else if (auto* bar = qobject_cast<QMenuBar*>(w))
            checkMenuBar(bar, faults);
    }
    return faults;
}

QList<QWidget*> allWindows() {
    return {frm_main, frm_add, frm_options, frm_redactor, frm_about, frm_addsec, frm_setpass};
}

// The ink of a text in device pixels: the box of its dark pixels.
QRect inkOf(const QImage& shot) {
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    QRect box;
    for (int y = 0; y < img.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = 0; x < img.width(); ++x)
            if (qGray(line[x]) < 160)
                box |= QRect(x, y, 1, 1);
    }
    return box;
}

// The face the windows are drawn in on this screen: the one their sizes were
// made for, or where its bitmaps would stay small, Tahoma.
QString designedFace(qreal scale) {
    return scale != 1.0 ? QStringLiteral("Tahoma") : QStringLiteral("MS Sans Serif");
}

// The text as a 1x screen shows it, in the given face.
QRect inkAtOneToOne(const QString& text, int pixelSize, const QString& faceName) {
    QFont face(faceName);
    face.setPixelSize(pixelSize);
    QImage img(QFontMetrics(face).size(0, text) + QSize(8, 8), QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(face);
    p.setPen(Qt::black);
    p.drawText(img.rect(), Qt::AlignCenter, text);
    p.end();
    return inkOf(img);
}

// The caption of a label or a push button that shows plain text in the
// windows' own look (not the About window's links, drawn larger).
QString captionOf(const QWidget* w) {
    if (auto* l = qobject_cast<const QLabel*>(w))
        return l->text();
    if (auto* b = qobject_cast<const QPushButton*>(w))
        return b->text();
    return QString();
}

// Dark pixels, cut to their box: what stays of a text on any light ground.
QImage inkMask(const QImage& shot) {
    const QRect box = inkOf(shot);
    QImage mask(box.size(), QImage::Format_Mono);
    const QImage img = shot.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < box.height(); ++y)
        for (int x = 0; x < box.width(); ++x)
            mask.setPixel(x, y, qGray(img.pixel(box.x() + x, box.y() + y)) < 160 ? 1 : 0);
    return mask;
}

// The ink of a control's caption as the screen shows it; nothing for a
// control without one, or one in another look.
std::optional<QImage> captionInk(QWidget* w) {
    const QString text = captionOf(w);
    if (text.isEmpty() || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('<')) ||
        w->font().underline())
        return std::nullopt;
    QRect room = w->rect();
    if (auto* b = qobject_cast<QPushButton*>(w)) {
        // Inside the bevel: the ink there is the caption's.
        QStyleOptionButton opt;
        opt.initFrom(b);
        opt.text = text;
        room = b->style()->subElementRect(QStyle::SE_PushButtonContents, &opt, b);
    }
    const QImage shot = w->grab(room).toImage();
    if (inkOf(shot).isEmpty())
        return std::nullopt;
    return inkMask(shot);
}

// The text as the face draws it at 11 pixels, at the screen's scale.
QImage drawnInk(const QString& text, const QString& faceName, qreal scale) {
    QFont face(faceName);
    face.setPixelSize(11);
    const QSize room = QFontMetrics(face).size(Qt::TextShowMnemonic, text) + QSize(8, 8);
    QImage img(room * scale, QImage::Format_RGB32);
    img.setDevicePixelRatio(scale);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setFont(face);
    p.setPen(Qt::black);
    p.drawText(QRect(QPoint(4, 4), room - QSize(8, 8)), Qt::TextShowMnemonic, text);
    p.end();
    return inkMask(img);
}

} // namespace

class TextFit : public AppFixture {
protected:
    void expectEveryTextFits(const char* language) {
        for (QWidget* window : allWindows()) {
            window->ensurePolished();
            const QStringList faults = faultsOf(window);
            EXPECT_TRUE(faults.isEmpty())
                << language << ":\n  " << faults.join(QStringLiteral("\n  ")).toStdString();
        }
    }
};

TEST_F(TextFit, EveryTextIsWholeInBothLanguages) {
    startWithFile("[Mail]\r\nbob=x\r\n");
    expectEveryTextFits("Russian");
    ASSERT_TRUE(activateMain());
    QTest::keyClick(frm_main, Qt::Key_E, Qt::ControlModifier | Qt::AltModifier);
    ASSERT_TRUE(frm_main->English1->isChecked());
    expectEveryTextFits("English");
}

// What a person reads is drawn in the face the windows' sizes were made for:
// every caption of a label or a button, in each of the seven windows, is ink
// for ink the designed face's drawing of its text at 11 pixels. On a scaled
// screen, where that face's bitmaps would stay small, it is Tahoma, drawn to
// the same widths, its ink as large as Tahoma's own.
TEST_F(TextFit, WindowsUseTheDesignedFace) {
    startWithFile("[Mail]\r\nbob=x\r\n");
    const qreal scale = frm_main->devicePixelRatioF();
    const QString face = designedFace(scale);
    for (QWidget* window : allWindows()) {
        window->ensurePolished();
        int read = 0;
        for (QWidget* w : controlsOf(window)) {
            const std::optional<QImage> shown = captionInk(w);
            if (!shown)
                continue;
            ++read;
            const QString text = captionOf(w);
            const QImage drawn = drawnInk(text, face, scale);
            const std::string what = where(w).toStdString() + " \"" + text.toStdString() + "\"";
            if (scale == 1.0) {
                EXPECT_EQ(*shown, drawn) << what;
            } else {
                // Smooth glyphs at half pixels: the ink is as wide and as tall, to a pixel.
                EXPECT_NEAR(shown->width(), drawn.width(), 1) << what;
                EXPECT_NEAR(shown->height(), drawn.height(), 1) << what;
            }
        }
        EXPECT_GT(read, 0) << where(window).toStdString();
    }
}

// A label on the screen is the 1x label grown by the screen's scale: its
// glyphs are as many times taller and wider, not 1x glyphs set further apart.
TEST_F(TextFit, LabelsGrowWithTheScreensScale) {
    startWithFile("[Mail]\r\nbob=x\r\n");
    const qreal scale = frm_main->devicePixelRatioF();
    int checked = 0;
    for (QWidget* window : allWindows()) {
        window->ensurePolished();
        for (QLabel* l : window->findChildren<QLabel*>()) {
            const QString text = l->text();
            if (text.isEmpty() || l->textFormat() == Qt::RichText || text.contains('<') ||
                text.contains('\n') || l->objectName().isEmpty())
                continue;
            const QRect shown = inkOf(l->grab().toImage());
            const QRect small = inkAtOneToOne(text, l->font().pixelSize(), designedFace(scale));
            if (shown.isEmpty() || small.isEmpty())
                continue;
            ++checked;
            const QString what = where(l) + ": \"" + text + "\"";
            // The same face drawn at another scale: a pixel or two each way.
            EXPECT_NEAR(shown.height(), scale * small.height(), 2 * scale + 1)
                << what.toStdString();
            EXPECT_NEAR(shown.width(), scale * small.width(), 0.1 * scale * small.width() + 2)
                << what.toStdString();
        }
    }
    EXPECT_GT(checked, 5);
}
