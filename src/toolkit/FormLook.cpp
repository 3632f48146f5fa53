#include "toolkit/FormLook.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QFontDatabase>
#include <QLineEdit>
#include <QMenuBar>
#include <QProxyStyle>
#include <QWidget>

#ifndef KORVALIND_FONT_DIR
#define KORVALIND_FONT_DIR "/usr/share/wine/fonts"
#endif

namespace kv::ui {

namespace {

const QString kFormFace = QStringLiteral("MS Sans Serif");
const QString kMenuFace = QStringLiteral("Tahoma");
constexpr int kFontPixels = 11; // 8 points at 96 pixels per inch

class ProgramStyle : public QProxyStyle {
public:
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
}

QFont formFont(int pixelSize) {
    QFont f(kFormFace);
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
