#include "toolkit/FormLook.h"

#include "toolkit/SecretAccessibility.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QIconEngine>
#include <QLineEdit>
#include <QMenuBar>
#include <QPainter>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QStyleOption>
#include <QWidget>

#ifndef KORVALIND_FONT_DIR
#define KORVALIND_FONT_DIR "/usr/share/wine/fonts"
#endif

namespace kv::ui {

namespace {

const QString kFormFace = QStringLiteral("MS Sans Serif");
const QString kMenuFace = QStringLiteral("Tahoma");
constexpr int kFontPixels = 11; // 8 points at 96 pixels per inch

// The face the windows draw in: the form face, or where that cannot be drawn
// at the screens' scale, the menu face.
QString g_formFace = kFormFace;

// A face of bitmaps alone (fonts-wine's MS Sans Serif has 13, 16 and 20
// pixels) keeps its glyphs at their bitmap size on a screen of more device
// pixels than logical ones, so they stand apart and small in a bigger window.
bool drawnAtScreensScale(const QString& face) {
    if (QFontDatabase::isSmoothlyScalable(face))
        return true;
    for (const QScreen* screen : QGuiApplication::screens())
        if (screen->devicePixelRatio() != 1.0)
            return false;
    return true;
}

// A style's picture read only when it is first drawn. Every menu bar makes an
// extension button for menus that do not fit, and the style's picture for it
// is a file whose reading loads every image format the system has: at start,
// before the window is shown, for a button this window never shows.
class LaterStyleIcon : public QIconEngine {
public:
    LaterStyleIcon(QProxyStyle* style, QStyle::StandardPixmap which, Qt::LayoutDirection direction)
        : style_(style), which_(which), direction_(direction) {}

    QIconEngine* clone() const override { return new LaterStyleIcon(*this); }
    QString key() const override { return QStringLiteral("KorvalindLaterStyleIcon"); }
    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        real().paint(painter, rect, Qt::AlignCenter, mode, state);
    }
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().pixmap(size, mode, state);
    }
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return real().actualSize(size, mode, state);
    }
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
        return real().availableSizes(mode, state);
    }

private:
    const QIcon& real() {
        if (real_.isNull() && style_ && style_->baseStyle()) {
            QStyleOption option;
            option.direction = direction_;
            real_ = style_->baseStyle()->standardIcon(which_, &option, nullptr);
        }
        return real_;
    }

    QPointer<QProxyStyle> style_;
    QStyle::StandardPixmap which_;
    Qt::LayoutDirection direction_;
    QIcon real_;
};

class ProgramStyle : public QProxyStyle {
public:
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_ToolBarHorizontalExtensionButton ||
            which == SP_ToolBarVerticalExtensionButton) {
            const Qt::LayoutDirection direction = option   ? option->direction
                                                  : widget ? widget->layoutDirection()
                                                           : QGuiApplication::layoutDirection();
            return QIcon(new LaterStyleIcon(const_cast<ProgramStyle*>(this), which, direction));
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }

    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

class StarStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void useProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
}

void maskWithStars(QLineEdit* box) {
    auto* style = new StarStyle;
    style->setParent(box);
    box->setStyle(style);
    keepTypedTextSecret(box);
}

void useProgramFonts() {
    const QDir dir(QStringLiteral(KORVALIND_FONT_DIR));
    // Not tahomabd.ttf: its glyphs are the regular ones, and without it Qt
    // draws Tahoma's bold (the menus' default items) by emboldening.
    for (const char* file : {"ms_sans_serif.ttf", "tahoma.ttf"})
        if (dir.exists(QLatin1String(file)))
            QFontDatabase::addApplicationFont(dir.filePath(QLatin1String(file)));
    // Without them, the narrowest common faces come nearest.
    const QStringList narrow{QStringLiteral("Liberation Sans"), QStringLiteral("Arial"),
                             QStringLiteral("DejaVu Sans Condensed")};
    QFont::insertSubstitutions(kFormFace, QStringList{kMenuFace} + narrow);
    QFont::insertSubstitutions(kMenuFace, narrow);
    QFont menus(kMenuFace);
    menus.setPixelSize(kFontPixels);
    QApplication::setFont(menus);
    // Tahoma was drawn to MS Sans Serif's widths: at 11 pixels its captions
    // are at most a few pixels longer, and they still fit.
    g_formFace = drawnAtScreensScale(kFormFace) ? kFormFace : kMenuFace;
}

QFont formFont(int pixelSize) {
    QFont f(g_formFace);
    f.setPixelSize(pixelSize);
    return f;
}

void applyFormLook(QWidget* w) {
    w->setFont(formFont());
    // A window's menu bar draws in the menu face, like its menus.
    for (QMenuBar* bar : w->findChildren<QMenuBar*>(Qt::FindDirectChildrenOnly))
        bar->setFont(QApplication::font());
}

} // namespace kv::ui
