#pragma once
// Timing steps shared by the program's probe and the yardsticks, so that both
// sides of a ratio are measured the same way.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QObject>
#include <QStyleHints>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

namespace bench {

inline double median(std::vector<double> v) {
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median of several timed runs of a step, in milliseconds.
inline double medianMs(int runs, const std::function<void()>& step) {
    std::vector<double> ms;
    for (int i = 0; i < runs; ++i) {
        QElapsedTimer t;
        t.start();
        step();
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    return median(ms);
}

// Notes the time of every paint of a widget.
class PaintWatch : public QObject {
public:
    explicit PaintWatch(QWidget* w) : w_(w) {
        clock_.start();
        w->installEventFilter(this);
    }
    qint64 paints() const { return paints_; }
    double lastPaintMs() const { return last_; }
    double nowMs() const { return double(clock_.nsecsElapsed()) / 1e6; }
    // Runs events until a paint after `since` came (or `limit` ms passed).
    bool waitPaintAfter(qint64 since, double limit = 120000) {
        const double start = nowMs();
        while (paints_ <= since && nowMs() - start < limit)
            QApplication::processEvents(QEventLoop::AllEvents, 5);
        return paints_ > since;
    }

protected:
    bool eventFilter(QObject* o, QEvent* e) override {
        if (o == w_ && e->type() == QEvent::Paint) {
            ++paints_;
            last_ = nowMs();
            onPaint();
        }
        return false;
    }
    virtual void onPaint() {}

    QWidget* w_;
    QElapsedTimer clock_;
    qint64 paints_ = 0;
    double last_ = 0;
};

// Runs events until a widget has painted at least once after `step` began.
inline double timeUntilPainted(QWidget* painted, const std::function<void()>& step) {
    PaintWatch watch(painted);
    const double start = watch.nowMs();
    step();
    watch.waitPaintAfter(0);
    QApplication::processEvents();
    return watch.lastPaintMs() - start;
}

// The same, until that paint is over: what the widget does in its paint counts.
inline double timeUntilPaintDone(QWidget* painted, const std::function<void()>& step) {
    PaintWatch watch(painted);
    const double start = watch.nowMs();
    step();
    watch.waitPaintAfter(0);
    return watch.nowMs() - start;
}

// For korvalind_pixelwait, which presses the keys and watches the pixels from
// outside: the cursor stands still (a blink would count as a change), the
// window takes the keys, and the watched widget's place in its window is
// printed. Then the program runs until it is ended.
inline int serveToPixelWatch(QWidget* watched, QWidget* focus) {
    QGuiApplication::styleHints()->setCursorFlashTime(0);
    QWidget* window = watched->window();
    window->activateWindow();
    focus->setFocus();
    if (!QTest::qWaitForWindowExposed(window) || !QTest::qWaitForWindowActive(window))
        return 1;
    QTest::qWait(300); // the opening's own repaints are over
    // Only what the window shows of the widget can change on screen.
    const QRect shown =
        QRect(watched->mapTo(window, QPoint(0, 0)), watched->size()).intersected(window->rect());
    const qreal dpr = window->devicePixelRatioF();
    std::printf("ready %llu %d %d %d %d\n", static_cast<unsigned long long>(window->winId()),
                int(shown.x() * dpr), int(shown.y() * dpr), int(shown.width() * dpr),
                int(shown.height() * dpr));
    std::fflush(stdout);
    return QApplication::exec();
}

// Peak resident memory of this process so far, in bytes.
inline long long peakRssBytes() {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

inline QByteArray readFile(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("cannot read %s", qPrintable(path));
    return f.readAll();
}

} // namespace bench
