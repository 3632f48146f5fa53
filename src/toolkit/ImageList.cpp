#include "toolkit/ImageList.h"

#include <QApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QString>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <memory>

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

// The pictures are drawn from their SVG only when a size is first asked for,
// at exactly that size, and kept: at start a window shows few of them, and
// drawing every size of every picture up front was a good part of the start.
// The sizes listed are the ones a menu or a screen of 1x to 3x asks for; a
// desktop that asks which sizes there are (the tray, the window icon) gets those.
constexpr int kPictureSizes[] = {16, 24, 32, 48};
constexpr int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};
// A window carries its icon in a property sent to the X server with every
// window made: the sizes title bars, panels and switchers draw. Larger ones
// come from the installed icon theme, through the desktop entry.
constexpr int kWindowIconSizes[] = {16, 32, 48};

class SvgDrawings {
public:
    void add(QIcon::Mode mode, const char* name) {
        files_.insert(mode, QStringLiteral(":/icons/%1.svg").arg(QLatin1String(name)));
    }
    bool has(QIcon::Mode mode) const { return files_.contains(mode); }

    QPixmap draw(QIcon::Mode mode, QSize size) {
        const quint64 key = (quint64(mode) << 40) | (quint64(size.width()) << 20) | size.height();
        if (auto it = drawn_.constFind(key); it != drawn_.cend())
            return *it;
        ensureResources();
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QSvgRenderer svg(files_.value(mode));
        QPainter painter(&image);
        svg.render(&painter);
        painter.end();
        return *drawn_.insert(key, QPixmap::fromImage(image));
    }

private:
    QHash<int, QString> files_;
    QHash<quint64, QPixmap> drawn_;
};

class SvgIconEngine : public QIconEngine {
public:
    SvgIconEngine(std::shared_ptr<SvgDrawings> drawings, QList<QSize> sizes)
        : drawings_(std::move(drawings)), sizes_(std::move(sizes)) {}

    QIconEngine* clone() const override { return new SvgIconEngine(*this); }
    QString key() const override { return QStringLiteral("KorvalindSvg"); }
    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return sizes_; }

    // Like a list of drawn pictures: never larger than the largest size listed.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const QSize largest = sizes_.isEmpty() ? size : sizes_.last();
        return size.boundedTo(largest);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        const QSize want = actualSize(size, mode, state);
        if (want.isEmpty())
            return {};
        if (drawings_->has(mode))
            return drawings_->draw(mode, want);
        const QPixmap normal = drawings_->draw(QIcon::Normal, want);
        if (mode == QIcon::Normal || mode == QIcon::Active)
            return normal;
        // No picture of its own: the style greys or tints the normal one, as
        // it does for any icon.
        QStyleOption opt;
        opt.palette = QGuiApplication::palette();
        return QApplication::style()->generatedIconPixmap(mode, normal, &opt);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode,
               QIcon::State state) override {
        const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * dpr, mode, state);
        pm.setDevicePixelRatio(dpr);
        painter->drawPixmap(rect, pm);
    }

private:
    std::shared_ptr<SvgDrawings> drawings_;
    QList<QSize> sizes_;
};

template <std::size_t N> QList<QSize> squares(const int (&sizes)[N]) {
    QList<QSize> out;
    for (int size : sizes)
        out << QSize(size, size);
    return out;
}

// Each picture is read and drawn once for the whole program, however many
// menus and buttons show it.
std::shared_ptr<SvgDrawings> drawingsOf(const char* name, const char* disabled = nullptr) {
    auto drawings = std::make_shared<SvgDrawings>();
    drawings->add(QIcon::Normal, name);
    if (disabled)
        drawings->add(QIcon::Disabled, disabled);
    return drawings;
}

// The icons made so far. Let go with the application, while pixmaps may
// still be freed.
struct Made {
    QIcon pictures[kImageCount];
    QIcon exitButton;
    QIcon application;
    QIcon window;
    std::shared_ptr<SvgDrawings> app = drawingsOf("app");
};
Made* made = nullptr;

void forgetMade() {
    delete made;
    made = nullptr;
}

Made& madeIcons() {
    if (!made) {
        made = new Made;
        qAddPostRoutine(forgetMade);
    }
    return *made;
}

template <std::size_t N>
QIcon cached(QIcon& slot, const std::shared_ptr<SvgDrawings>& drawings, const int (&sizes)[N]) {
    if (slot.isNull())
        slot = QIcon(new SvgIconEngine(drawings, squares(sizes)));
    return slot;
}

// The same, with the drawings made only for the first call.
template <std::size_t N>
QIcon cached(QIcon& slot, const int (&sizes)[N], const char* name, const char* disabled = nullptr) {
    return slot.isNull() ? cached(slot, drawingsOf(name, disabled), sizes) : slot;
}

} // namespace

void ensureResources() {
    static const bool done = (initKorvalindResources(), true);
    (void)done;
}

QIcon imageListIcon(int index) {
    if (index < 0 || index >= kImageCount)
        return {};
    return cached(madeIcons().pictures[index], kPictureSizes, kNames[index]);
}

QIcon buttonsIcon(bool barShown) {
    return imageListIcon(barShown ? kImgButtonsOn : kImgButtonsOff);
}

QIcon exitButtonIcon() {
    return cached(madeIcons().exitButton, kPictureSizes, kNames[kImgExit], "img05_exit_disabled");
}

QIcon applicationIcon() {
    Made& icons = madeIcons();
    return cached(icons.application, icons.app, kIconSizes);
}

// The same drawings as the application icon, offered at fewer sizes.
QIcon windowIcon() {
    Made& icons = madeIcons();
    return cached(icons.window, icons.app, kWindowIconSizes);
}

} // namespace kv::ui
