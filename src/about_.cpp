#include "about_.h"

#include "WindowTexts.h"
#include "platform/gui/Shell.h"
#include "toolkit/Form.h"
#include "toolkit/FormLook.h"
#include "toolkit/Geometry.h"
#include "toolkit/Guard.h"
#include "toolkit/ImageList.h"
#include "toolkit/Placement.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStyleOptionFocusRect>

namespace ui = kv::ui;

namespace {

// Short enough that the links end left of the badge also in a wider font.
const QString kWebAddress = QStringLiteral("https://kv.example.org/");
const QString kMailAddress = QStringLiteral("kv@example.org");
const QString kBadgeAddress = QStringLiteral("https://kv.example.org/about");

const QColor kBlue(0, 0, 255);
const QColor kMaroon(128, 0, 0);

void setLinkColour(QLabel* link, const QColor& colour) {
    QPalette look = link->palette();
    look.setColor(QPalette::WindowText, colour);
    link->setPalette(look);
}

// Blue, underlined, a pointing hand, and as large as its text.
void makeLink(QLabel* link, const QString& caption) {
    QFont f = ui::formFont(13);
    f.setUnderline(true);
    link->setFont(f);
    setLinkColour(link, kBlue);
    link->setCursor(Qt::PointingHandCursor);
    link->setMouseTracking(true); // moves without a button pressed reach it
    link->setText(caption);
    link->adjustSize();
}

// The badge's bottom left pixel gives the colour that is not drawn.
QPixmap badgePicture() {
    ui::ensureResources();
    QPixmap badge(QStringLiteral(":/about/badge.xpm"));
    const QImage image = badge.toImage();
    if (!image.isNull()) {
        const QColor seeThrough = image.pixelColor(0, image.height() - 1);
        badge.setMask(badge.createMaskFromColor(seeThrough, Qt::MaskInColor));
    }
    return badge;
}

} // namespace

// A dialog frame with a close button only, owned by the main window.
Tfrm_about::Tfrm_about(QWidget* owner) : QDialog(owner) {
    setupUi(this);
    setObjectName(QStringLiteral("frm_about"));
    ui::setUpForm(this, {.clientSize = {355, 128},
                         .cancel = btn_close,
                         .focusAtOpen = btn_close, // OK stays first at each opening
                         .onOpen = [this] { showBadge(); }});
    showButtonFace();
    setMouseTracking(true); // the bare surface hears moves without a button pressed
    setUpPictures();
    setUpLinks();
    setUpMemo();
    connectHandlers();
    ui::guarded([this] { FormCreate(); });
    kv::applyOwnAccessibleNames(this, kv::kFirstLanguage);
}

void Tfrm_about::retranslate(kv::Language lang) {
    kv::applyOwnTexts(this, lang);
}

// The surface in the button colour; the controls on it inherit that as their
// window colour, while the links keep their own text colour.
void Tfrm_about::showButtonFace() {
    QPalette look = palette();
    look.setColor(QPalette::Window, look.color(QPalette::Button));
    setPalette(look);
}

void Tfrm_about::setUpPictures() {
    Image1->setPixmap(ui::applicationIcon().pixmap(32, 32));
}

// Read at the first opening: reading a picture file makes Qt load every image
// format it has, a cost the start need not pay for a window it does not show.
void Tfrm_about::showBadge() {
    if (Image2->pixmap().isNull())
        Image2->setPixmap(badgePicture());
}

// The links, the badge too, are reached by Tab after the thanks list and open
// with Enter or the space bar, as buttons do.
void Tfrm_about::setUpLinks() {
    makeLink(lb_url, kWebAddress);
    makeLink(lb_mailto, QStringLiteral("mailto: ") + kMailAddress);
    for (QLabel* link : {lb_url, lb_mailto, Image2})
        link->setFocusPolicy(Qt::StrongFocus);
    setTabOrder(Memo1, lb_url);
    setTabOrder(lb_url, lb_mailto);
    setTabOrder(lb_mailto, Image2);
}

// The label's own drawing, then the focus rectangle around it.
void Tfrm_about::paintWithFocus(QLabel* link, QEvent* e) {
    static_cast<QObject*>(link)->event(e);
    QPainter painter(link);
    QStyleOptionFocusRect option;
    option.initFrom(link);
    option.backgroundColor = link->palette().color(QPalette::Window);
    link->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, link);
}

// Qt has no scroll-bar colour; the button colour is the one the classic
// scroll bar shows, so the list reads as part of the window.
void Tfrm_about::setUpMemo() {
    QPalette look = Memo1->palette();
    look.setColor(QPalette::Base, palette().color(QPalette::Button));
    Memo1->setPalette(look);
}

void Tfrm_about::connectHandlers() {
    ui::connectGuarded(btn_close, &QPushButton::clicked, this, [this] { btn_closeClick(); });
    for (QLabel* control : {lb_url, lb_mailto, Image2})
        control->installEventFilter(this);
}

// Moves over the links and clicks on the links and the badge. A click is a
// left press and release on the same control, released inside it.
bool Tfrm_about::eventFilter(QObject* watched, QEvent* e) {
    switch (e->type()) {
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(e)->key();
        if (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Space)
            return QDialog::eventFilter(watched, e);
        runClickHandler(watched);
        return true;
    }
    case QEvent::FocusIn:
    case QEvent::FocusOut:
        static_cast<QWidget*>(watched)->update();
        return false;
    case QEvent::Paint:
        if (!static_cast<QWidget*>(watched)->hasFocus())
            return false;
        paintWithFocus(static_cast<QLabel*>(watched), e);
        return true;
    case QEvent::MouseMove:
        runMoveHandler(watched);
        return true; // the window's surface does not hear it
    case QEvent::MouseButtonPress:
        if (static_cast<QMouseEvent*>(e)->button() == Qt::LeftButton)
            pressedOn_ = watched;
        return true;
    case QEvent::MouseButtonRelease: {
        auto* me = static_cast<QMouseEvent*>(e);
        if (me->button() != Qt::LeftButton)
            return true;
        const bool clicked =
            pressedOn_ == watched &&
            static_cast<QWidget*>(watched)->rect().contains(me->position().toPoint());
        pressedOn_ = nullptr;
        if (clicked)
            runClickHandler(watched);
        return true;
    }
    default:
        return QDialog::eventFilter(watched, e);
    }
}

void Tfrm_about::runMoveHandler(QObject* control) {
    if (control == lb_url)
        ui::guarded([this] { lb_urlMouseMove(); });
    else if (control == lb_mailto)
        ui::guarded([this] { lb_mailtoMouseMove(); });
}

void Tfrm_about::runClickHandler(QObject* control) {
    if (control == lb_url)
        ui::guarded([this] { lb_urlClick(); });
    else if (control == lb_mailto)
        ui::guarded([this] { lb_mailtoClick(); });
    else if (control == Image2)
        ui::guarded([this] { Image2Click(); });
}

// Only moves over the surface itself; those over a control that passes them
// on to the window are not the surface's.
void Tfrm_about::mouseMoveEvent(QMouseEvent* e) {
    if (!childAt(e->position().toPoint()))
        ui::guarded([this] { FormMouseMove(); });
    QDialog::mouseMoveEvent(e);
}

void Tfrm_about::FormCreate() {
    ui::placeAtTopRight(this);
}

void Tfrm_about::FormMouseMove() {
    setLinkColour(lb_url, kBlue);
    setLinkColour(lb_mailto, kBlue);
}

void Tfrm_about::lb_urlMouseMove() {
    setLinkColour(lb_url, kMaroon);
}

void Tfrm_about::lb_mailtoMouseMove() {
    setLinkColour(lb_mailto, kMaroon);
}

void Tfrm_about::lb_urlClick() {
    kv::platform::shellOpen(kWebAddress);
}

// The caption shows a blank after the colon; the address to open has none.
void Tfrm_about::lb_mailtoClick() {
    kv::platform::shellOpen(QStringLiteral("mailto:") + kMailAddress);
}

void Tfrm_about::Image2Click() {
    kv::platform::shellOpen(kBadgeAddress);
}

void Tfrm_about::btn_closeClick() {
    close();
}
