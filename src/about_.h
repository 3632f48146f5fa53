#pragma once
// The About window: the program's icon, a web link, a mail link, a badge that
// is a second web link, a thanks list and OK.
#include "captions.h"
#include "ui_about_.h"

#include <QDialog>

class QMouseEvent;

class Tfrm_about : public QDialog, public Ui::Tfrm_about {
    Q_OBJECT
public:
    explicit Tfrm_about(QWidget* owner);

    void retranslate(kv::Language lang);

    // Handlers.
    void FormCreate();
    void FormMouseMove();
    void lb_urlMouseMove();
    void lb_mailtoMouseMove();
    void lb_urlClick();
    void lb_mailtoClick();
    void Image2Click();
    void btn_closeClick();

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    void showButtonFace();
    void setUpPictures();
    void showBadge();
    void setUpLinks();
    void paintWithFocus(QLabel* link, QEvent* e);
    void setUpMemo();
    void connectHandlers();
    // The handler for a move over, or a click on, one of the watched controls.
    void runMoveHandler(QObject* control);
    void runClickHandler(QObject* control);

    QObject* pressedOn_ = nullptr; // the control a left button went down on
};
