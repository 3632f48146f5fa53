#include "toolkit/ImageList.h"

#include <QPixmap>
#include <QString>

// The resources live in a static library; this keeps them linked in.
static void initKorvalindResources() {
    Q_INIT_RESOURCE(korvalind);
}

namespace kv::ui {

namespace {

constexpr const char* kNames[kImageCount] = {
    "img00_new",  "img01_open", "img02_window", "img03_about", "img04_add",   "img05_exit",
    "img06_edit", "img07_tree", "img08_globe",  "img09_b",     "img10_b_off", "img11_key",
};

QString iconPath(const char* name) {
    return QStringLiteral(":/icons/%1.xpm").arg(QLatin1String(name));
}

} // namespace

void ensureResources() {
    static const bool done = (initKorvalindResources(), true);
    (void)done;
}

QIcon imageListIcon(int index) {
    if (index < 0 || index >= kImageCount)
        return {};
    ensureResources();
    return QIcon(QPixmap(iconPath(kNames[index])));
}

QIcon exitButtonIcon() {
    QIcon icon = imageListIcon(kImgExit);
    icon.addPixmap(QPixmap(iconPath("img05_exit_disabled")), QIcon::Disabled);
    return icon;
}

QIcon applicationIcon() {
    ensureResources();
    return QIcon(QPixmap(iconPath("app")));
}

} // namespace kv::ui
