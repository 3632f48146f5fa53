#include "toolkit/Placement.h"

#include "toolkit/Geometry.h"

#include <QWidget>

namespace kv::ui {

namespace {
QPoint topRightCorner(const QWidget* w) {
    return {primaryScreenWidth() - outerSize(w).width(), 0};
}
} // namespace

void placeAtTopRight(QWidget* w) {
    const QPoint at = topRightCorner(w);
    moveOuter(w, at.x(), at.y());
    // The outer width grows by the frame once it is known: follow it.
    keepPlacementUntilFramed(w, [w] { return topRightCorner(w); });
}

} // namespace kv::ui
