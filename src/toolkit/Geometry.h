#pragma once
// Outer (frame included) versus client geometry of windows, as the program's
// placement rules speak of both. The client area of a window with a menu bar
// is the part below the menu bar.
#include <QPoint>
#include <QSize>

class QWidget;

namespace kv::ui {

int primaryScreenWidth();
QSize outerSize(const QWidget* w);
QSize clientSize(const QWidget* w);
// The frame's top left corner: where the window manager has put a shown window.
QPoint outerCorner(const QWidget* w);
int outerLeft(const QWidget* w);
int outerTop(const QWidget* w);
// Moves the frame's top left corner.
void moveOuter(QWidget* w, int left, int top);
void setLeft(QWidget* w, int left);
void setTop(QWidget* w, int top);
// Fixed-size windows: these change the fixed size.
void setClientSize(QWidget* w, int width, int height);
void setClientHeight(QWidget* w, int height);
void setOuterWidth(QWidget* w, int width);
void setOuterHeight(QWidget* w, int height);

} // namespace kv::ui
