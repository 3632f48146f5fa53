#include "toolkit/Placement.h"

#include "toolkit/Form.h"
#include "toolkit/Geometry.h"

#include <QWidget>

namespace kv::ui {

namespace {
QPointF topRightCorner(const QWidget* w) {
    return {leftAgainstRightEdge(outerRect(w).width()), 0};
}
} // namespace

// The outer width grows by the frame once it is known: the place follows it.
void placeAtTopRight(QWidget* w) {
    placeFrame(w, [w] { return topRightCorner(w); });
}

} // namespace kv::ui
