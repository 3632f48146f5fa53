#include "toolkit/FormLook.h"

#include <QApplication>
#include <QFont>
#include <QProxyStyle>
#include <QWidget>

namespace kv::ui {

namespace {

class ProgramStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_MenuBar_AltKeyNavigation)
            return 1;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

} // namespace

void useProgramStyle() {
    QApplication::setStyle(new ProgramStyle);
}

void applyFormLook(QWidget* w) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    w->setFont(f);
}

} // namespace kv::ui
