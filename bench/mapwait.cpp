// Starts a program on the X display and reports how long it took until its
// first window was mapped (milliseconds, from just before the start). With
// --hwm it then waits until the program has gone idle and reports its peak
// resident memory (kB) as well. The program is ended afterwards.
//
//   korvalind_mapwait [--hwm] program [args...]
#include <xcb/xcb.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <poll.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

long statusKb(pid_t pid, const char* field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    const size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0)
            return std::atol(line.c_str() + n + 1);
    return -1;
}

// User and system time of the process, in clock ticks.
long cpuTicks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), {});
    const size_t close = all.rfind(')');
    if (close == std::string::npos)
        return -1;
    // Fields after the name: state is field 3; utime and stime are 14 and 15.
    const char* p = all.c_str() + close + 2;
    long utime = 0, stime = 0;
    for (int field = 3; field <= 15; ++field) {
        if (field == 14)
            utime = std::atol(p);
        if (field == 15)
            stime = std::atol(p);
        p = std::strchr(p, ' ');
        if (!p)
            break;
        ++p;
    }
    return utime + stime;
}

} // namespace

int main(int argc, char** argv) {
    int first = 1;
    bool hwm = false;
    if (argc > 1 && std::strcmp(argv[1], "--hwm") == 0) {
        hwm = true;
        ++first;
    }
    if (first >= argc) {
        std::fprintf(stderr, "usage: %s [--hwm] program [args...]\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no X display\n");
        return 2;
    }
    xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(c, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);

    const Clock::time_point t0 = Clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        execv(argv[first], argv + first);
        std::perror("exec");
        _exit(127);
    }
    double mapped = -1;
    pollfd pfd{xcb_get_file_descriptor(c), POLLIN, 0};
    while (mapped < 0 && msSince(t0) < 60000) {
        while (xcb_generic_event_t* e = xcb_poll_for_event(c)) {
            if ((e->response_type & 0x7f) == XCB_MAP_NOTIFY && mapped < 0)
                mapped = msSince(t0);
            std::free(e);
        }
        if (mapped < 0)
            poll(&pfd, 1, 100);
        if (waitpid(pid, nullptr, WNOHANG) == pid) {
            std::fprintf(stderr, "the program ended before it mapped a window\n");
            return 1;
        }
    }
    if (mapped < 0) {
        kill(pid, SIGKILL);
        std::fprintf(stderr, "no window within 60 s\n");
        return 1;
    }
    std::printf("%.2f", mapped);
    if (hwm) {
        // Idle: no CPU time used for half a second.
        long last = cpuTicks(pid);
        for (int quiet = 0; quiet < 5 && msSince(t0) < 120000;) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const long now = cpuTicks(pid);
            quiet = now == last ? quiet + 1 : 0;
            last = now;
        }
        std::printf(" %ld", statusKb(pid, "VmHWM:"));
    }
    std::printf("\n");
    std::fflush(stdout);
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    xcb_disconnect(c);
    return 0;
}
