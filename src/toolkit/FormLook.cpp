#include "toolkit/FormLook.h"

#include <QFont>
#include <QWidget>

namespace kv::ui {

void applyFormLook(QWidget* w) {
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPixelSize(11);
    w->setFont(f);
}

} // namespace kv::ui
