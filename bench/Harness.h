#pragma once
// Timing steps shared by the program's probe and the yardsticks, so that both
// sides of a ratio are measured the same way.
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QLineEdit>
#include <QObject>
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

// Keys typed into a box at planned times `gapMs` apart, as a person's keys
// queue up in the display server: a key that the program cannot take at its
// time waits. For each key, the time from its planned moment until the box
// painted a text that holds it.
struct Typing {
    std::vector<double> latency; // one per key, ms
    double lagAfterLast = 0;     // last key's planned moment to its paint, ms
};

class BoxWatch : public PaintWatch {
public:
    explicit BoxWatch(QLineEdit* box) : PaintWatch(box), box_(box) {}
    std::vector<std::pair<qsizetype, double>> shown; // text length, time of its paint

protected:
    void onPaint() override { shown.emplace_back(box_->text().size(), last_); }

private:
    QLineEdit* box_;
};

inline Typing typeInto(QLineEdit* box, int keys, double gapMs) {
    box->setFocus();
    QApplication::processEvents();
    const qsizetype before = box->text().size();
    BoxWatch watch(box);
    std::vector<double> planned;
    const double t0 = watch.nowMs() + 20;
    for (int i = 0; i < keys; ++i) {
        planned.push_back(t0 + i * gapMs);
        while (watch.nowMs() < planned.back())
            QApplication::processEvents(QEventLoop::AllEvents, 1);
        QTest::keyClick(box, Qt::Key_A);
    }
    const double end = watch.nowMs() + 10000;
    while ((watch.shown.empty() || watch.shown.back().first < before + keys) && watch.nowMs() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 1);
    Typing out;
    for (int i = 0; i < keys; ++i) {
        for (const auto& [length, at] : watch.shown) {
            if (length >= before + i + 1) {
                out.latency.push_back(at - planned[size_t(i)]);
                break;
            }
        }
    }
    if (!out.latency.empty())
        out.lagAfterLast = out.latency.back();
    return out;
}

// Prints the lock box figures: median latency of slow keys, lag after 20 fast ones.
inline void reportTyping(QLineEdit* box) {
    const Typing slow = typeInto(box, 12, 150);
    const Typing fast = typeInto(box, 20, 25);
    std::printf("%.2f %.2f\n", median(slow.latency), fast.lagAfterLast);
}

// Runs events until a widget has painted at least once after `step` began.
inline double timeUntilPainted(QWidget* painted, const std::function<void()>& step) {
    PaintWatch watch(painted);
    const double start = watch.nowMs();
    step();
    watch.waitPaintAfter(0);
    QApplication::processEvents();
    return watch.lastPaintMs() - start;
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
