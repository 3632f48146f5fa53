#pragma once
// Outer (frame included) versus client geometry of windows, as the program's
// placement rules speak of both. The client area of a window with a menu bar
// is the part below the menu bar.
//
// At a scale above 1 the window manager's borders need not be whole pixels of
// the toolkit's: the exact frame (outerRect) is what places a window against
// an edge, the rounded one what the program's rules add and compare.
#include <QPoint>
#include <QRectF>
#include <QSize>

class QWidget;

namespace kv::ui {

int primaryScreenWidth();
// The primary screen, and its work area (less the panels' struts), exactly.
QRectF primaryScreenArea();
QRectF primaryWorkArea();
// The frame exactly, in the toolkit's pixels.
QRectF outerRect(const QWidget* w);
QSize outerSize(const QWidget* w);
QSize clientSize(const QWidget* w);
// The frame's top left corner: where the window manager has put a shown window.
QPoint outerCorner(const QWidget* w);
int outerLeft(const QWidget* w);
int outerTop(const QWidget* w);
// The left edge that puts a frame this wide against the primary screen's right
// edge, exactly (placed by it, a window stands there to the X pixel).
qreal leftAgainstRightEdge(qreal outerWidth);
// The corner moved as little as needed for a frame of that size to lie in the
// work area; where it is bigger, its top left part is the one kept in it.
QPointF withinWorkArea(QPointF corner, QSizeF outer);
// Moves the frame's top left corner (to the X pixel where it is mapped).
void moveOuter(QWidget* w, qreal left, qreal top);
void setLeft(QWidget* w, int left);
void setTop(QWidget* w, int top);
// Fixed-size windows: these change the fixed size. The outer ones change the
// window by what its frame lacks of the size asked for.
void setClientSize(QWidget* w, int width, int height);
void setClientHeight(QWidget* w, int height);
void setOuterWidth(QWidget* w, int width);
void setOuterHeight(QWidget* w, int height);
// The outer height made greater (or smaller) by so many pixels: the client
// area grows by them, whatever the frame is doing meanwhile.
void growOuterHeight(QWidget* w, int by);

} // namespace kv::ui
