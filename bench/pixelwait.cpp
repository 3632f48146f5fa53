// Times keys as a person sees them: from the key pressed on the X server (XTest)
// to the changed pixels of a window, and until those pixels stop changing.
//
//   korvalind_pixelwait [--setup KEY]... [--runs N] [--mean] [--burst N --gap MS] KEY -- program
//   [args...]
//
// The program prints one line "ready WINDOW X Y W H" once its window is shown
// and holds the focus (the rectangle, in that window, is the part watched), then
// waits to be ended. Each --setup key is pressed first and left to settle. Then
// KEY is pressed N times, each once the window has settled, and the medians of
// "key to the first changed pixels" and "key to the last change" are printed
// in milliseconds; with --mean, their means, so that the few keys that fall
// into a stall of the window count as they do for a person typing. With --burst, KEY is pressed N
// times GAP ms apart instead, and the time from the last press to the last change is printed
// (twice, so the output has the same shape). A key is a keysym name with "ctrl+" before it where
// needed: x, a, End, Home, Next, Down, ctrl+End.
#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msBetween(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::milli>(b - a).count();
}

double median(std::vector<double> v) {
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// No change for this long counts as settled: longer than any frame of a busy
// repaint, far shorter than a cursor's blink (the programs blink none).
constexpr double kSettledMs = 150;
constexpr double kGiveUpMs = 20000;

struct Watched {
    xcb_window_t window = 0;
    int16_t x = 0, y = 0;
    uint16_t w = 0, h = 0;
};

class Display {
public:
    Display() : c_(xcb_connect(nullptr, nullptr)) {}
    ~Display() { xcb_disconnect(c_); }
    bool ok() const { return xcb_connection_has_error(c_) == 0; }

    std::vector<uint8_t> pixels(const Watched& r) {
        xcb_get_image_cookie_t ck =
            xcb_get_image(c_, XCB_IMAGE_FORMAT_Z_PIXMAP, r.window, r.x, r.y, r.w, r.h, ~0u);
        xcb_get_image_reply_t* rep = xcb_get_image_reply(c_, ck, nullptr);
        std::vector<uint8_t> out;
        if (rep) {
            const uint8_t* d = xcb_get_image_data(rep);
            out.assign(d, d + xcb_get_image_data_length(rep));
            free(rep);
        }
        return out;
    }

    // Presses and releases a key, with its modifier held around it.
    bool press(const std::string& combo) {
        std::string name = combo;
        std::vector<xcb_keycode_t> mods;
        if (name.rfind("ctrl+", 0) == 0) {
            mods.push_back(code(0xffe3)); // Control_L
            name = name.substr(5);
        }
        const xcb_keycode_t k = code(keysym(name));
        if (k == 0)
            return false;
        for (xcb_keycode_t m : mods)
            fake(XCB_KEY_PRESS, m);
        fake(XCB_KEY_PRESS, k);
        fake(XCB_KEY_RELEASE, k);
        for (xcb_keycode_t m : mods)
            fake(XCB_KEY_RELEASE, m);
        xcb_flush(c_);
        return true;
    }

private:
    static xcb_keysym_t keysym(const std::string& name) {
        static const std::map<std::string, xcb_keysym_t> named = {
            {"End", 0xff57},    {"Home", 0xff50},      {"Next", 0xff56}, {"Prior", 0xff55},
            {"Return", 0xff0d}, {"BackSpace", 0xff08}, {"Down", 0xff54}, {"Up", 0xff52}};
        if (const auto it = named.find(name); it != named.end())
            return it->second;
        return name.size() == 1 ? xcb_keysym_t(uint8_t(name[0])) : 0;
    }

    xcb_keycode_t code(xcb_keysym_t sym) {
        const xcb_setup_t* setup = xcb_get_setup(c_);
        const int first = setup->min_keycode, count = setup->max_keycode - first + 1;
        xcb_get_keyboard_mapping_reply_t* rep = xcb_get_keyboard_mapping_reply(
            c_, xcb_get_keyboard_mapping(c_, xcb_keycode_t(first), uint8_t(count)), nullptr);
        if (!rep)
            return 0;
        const xcb_keysym_t* syms = xcb_get_keyboard_mapping_keysyms(rep);
        const int per = rep->keysyms_per_keycode;
        xcb_keycode_t found = 0;
        for (int i = 0; i < count && !found; ++i)
            if (syms[i * per] == sym)
                found = xcb_keycode_t(first + i);
        free(rep);
        return found;
    }

    void fake(uint8_t type, xcb_keycode_t k) {
        xcb_test_fake_input(c_, type, k, XCB_CURRENT_TIME, XCB_NONE, 0, 0, 0);
    }

    xcb_connection_t* c_;
};

struct Seen {
    double first = -1; // ms from `from` to the first changed pixels
    double last = -1;  // ms from `from` to the last change before settling
};

// Polls the watched pixels from `from` on until they have not changed for a while.
Seen watchChanges(Display& x, const Watched& r, std::vector<uint8_t> before,
                  Clock::time_point from) {
    Seen seen;
    Clock::time_point lastChange = from;
    for (;;) {
        std::vector<uint8_t> now = x.pixels(r);
        const Clock::time_point t = Clock::now();
        if (now != before) {
            if (seen.first < 0)
                seen.first = msBetween(from, t);
            seen.last = msBetween(from, t);
            lastChange = t;
            before.swap(now);
        } else if (seen.first >= 0 && msBetween(lastChange, t) > kSettledMs) {
            return seen;
        } else if (seen.first < 0 && msBetween(from, t) > kGiveUpMs) {
            return seen;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
}

bool readReady(int fd, Watched& r) {
    std::string line;
    char ch;
    pollfd p{fd, POLLIN, 0};
    while (poll(&p, 1, 60000) > 0 && read(fd, &ch, 1) == 1) {
        if (ch == '\n')
            break;
        line += ch;
    }
    unsigned long win = 0;
    int x, y, w, h;
    if (std::sscanf(line.c_str(), "ready %lu %d %d %d %d", &win, &x, &y, &w, &h) != 5)
        return false;
    r = {xcb_window_t(win), int16_t(x), int16_t(y), uint16_t(w), uint16_t(h)};
    return true;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> setup;
    int runs = 5, burst = 0;
    bool mean = false;
    double gap = 25;
    std::string key;
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        const std::string a = argv[i];
        if (a == "--setup" && i + 1 < argc)
            setup.emplace_back(argv[++i]);
        else if (a == "--runs" && i + 1 < argc)
            runs = std::atoi(argv[++i]);
        else if (a == "--mean")
            mean = true;
        else if (a == "--burst" && i + 1 < argc)
            burst = std::atoi(argv[++i]);
        else if (a == "--gap" && i + 1 < argc)
            gap = std::atof(argv[++i]);
        else
            key = a;
    }
    if (key.empty() || i + 1 >= argc) {
        std::fprintf(stderr,
                     "usage: %s [--setup KEY]... [--runs N] [--mean] [--burst N --gap MS] KEY -- "
                     "program [args...]\n",
                     argv[0]);
        return 2;
    }
    int out[2];
    if (pipe(out) != 0)
        return 1;
    const pid_t child = fork();
    if (child == 0) {
        dup2(out[1], STDOUT_FILENO);
        close(out[0]);
        close(out[1]);
        execvp(argv[i + 1], argv + i + 1);
        _exit(127);
    }
    close(out[1]);
    const auto end = [child](int code) {
        kill(child, SIGTERM);
        waitpid(child, nullptr, 0);
        return code;
    };
    Watched r;
    Display x;
    if (!readReady(out[0], r) || !x.ok())
        return end(1);
    // The first pixels must be there before anything is compared with them.
    watchChanges(x, r, {}, Clock::now());
    for (const std::string& s : setup) {
        const auto before = x.pixels(r);
        const Clock::time_point t = Clock::now();
        if (!x.press(s))
            return end(2);
        watchChanges(x, r, before, t);
    }
    std::vector<double> first, last;
    if (burst > 0) {
        const auto before = x.pixels(r);
        const Clock::time_point t0 = Clock::now();
        Clock::time_point lastPress = t0;
        for (int k = 0; k < burst; ++k) {
            lastPress = t0 + std::chrono::microseconds(long(k * gap * 1000));
            std::this_thread::sleep_until(lastPress);
            x.press(key);
        }
        const Seen s = watchChanges(x, r, before, t0);
        const double lag = s.last - msBetween(t0, lastPress);
        std::printf("%.2f %.2f\n", lag, lag);
        return end(s.first < 0 ? 1 : 0);
    }
    for (int k = 0; k < runs; ++k) {
        const auto before = x.pixels(r);
        const Clock::time_point t = Clock::now();
        x.press(key);
        const Seen s = watchChanges(x, r, before, t);
        if (s.first < 0)
            return end(1);
        first.push_back(s.first);
        last.push_back(s.last);
    }
    const auto average = [](const std::vector<double>& v) {
        double sum = 0;
        for (double d : v)
            sum += d;
        return sum / double(v.size());
    };
    if (mean)
        std::printf("%.2f %.2f\n", average(first), average(last));
    else
        std::printf("%.2f %.2f\n", median(first), median(last));
    return end(0);
}
