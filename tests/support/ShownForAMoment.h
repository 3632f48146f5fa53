#pragma once
// Assistive tools read a control only while it is shown (a hidden one, or one
// in a closed window, is answered for by a stand-in), so a test that reads
// what they would read shows it, with its window, for as long as this lives.
#include <QList>
#include <QPointer>
#include <QWidget>

namespace kvtest {

class ShownForAMoment {
public:
    explicit ShownForAMoment(QWidget* control) {
        for (QWidget* w = control; w; w = w->isWindow() ? nullptr : w->parentWidget())
            if (w->isHidden())
                hidden_.prepend(w);
        for (QWidget* w : hidden_)
            w->show();
    }
    ~ShownForAMoment() {
        for (auto it = hidden_.rbegin(); it != hidden_.rend(); ++it)
            if (*it)
                (*it)->hide();
    }
    ShownForAMoment(const ShownForAMoment&) = delete;
    ShownForAMoment& operator=(const ShownForAMoment&) = delete;

private:
    QList<QPointer<QWidget>> hidden_;
};

} // namespace kvtest
