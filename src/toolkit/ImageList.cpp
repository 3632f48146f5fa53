#include "toolkit/ImageList.h"

#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QSvgRenderer>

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

// The pictures are drawn once for each size a menu or a screen of 1x to 3x may
// ask for; a larger one is picked on a high-density screen, so they stay sharp.
constexpr int kPictureSizes[] = {16, 24, 32, 48};
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

QPixmap render(QSvgRenderer& svg, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    svg.render(&painter);
    painter.end();
    return QPixmap::fromImage(image);
}

template <std::size_t N>
void addDrawings(QIcon& icon, const char* name, const int (&sizes)[N],
                 QIcon::Mode mode = QIcon::Normal) {
    ensureResources();
    QSvgRenderer svg(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
    for (int size : sizes)
        icon.addPixmap(render(svg, size), mode);
}

} // namespace

void ensureResources() {
    static const bool done = (initKorvalindResources(), true);
    (void)done;
}

QIcon imageListIcon(int index) {
    if (index < 0 || index >= kImageCount)
        return {};
    QIcon icon;
    addDrawings(icon, kNames[index], kPictureSizes);
    return icon;
}

QIcon exitButtonIcon() {
    QIcon icon = imageListIcon(kImgExit);
    addDrawings(icon, "img05_exit_disabled", kPictureSizes, QIcon::Disabled);
    return icon;
}

QIcon applicationIcon() {
    QIcon icon;
    addDrawings(icon, "app", kIconSizes);
    return icon;
}

} // namespace kv::ui
