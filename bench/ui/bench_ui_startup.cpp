// Process start to the first painted frame of the main window, and resident memory at
// that moment, with an empty database in a fresh configuration directory. The program
// starts itself as a child N times (default 15) and prints the medians.
#include "app/startup.h"

#include <QCoreApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

// The steady clock counts from the same origin in every process on a Linux machine, so a reading
// taken in the child can be compared with one taken in the parent.
long long now_ns() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads the first word of each line and skips the remainder until it reaches the resident size,
// which the kernel gives in kB. Returns -1 when there is no such line.
long rss_kb() {
    std::ifstream status("/proc/self/status");
    std::string key;
    long value = 0;
    while (status >> key) {
        if (key == "VmRSS:") {
            status >> value;
            return value;
        }
        status.ignore(4096, '\n');
    }
    return -1;
}

// Reports the time once the window's first paint has been handled.
class FirstPaint : public QObject {
public:
    // A filter sees the event before the widget does, so the paint has not happened yet at this
    // point. Returning false lets the window go on to handle it.
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint && !seen_) {
            seen_ = true;
            // A zero timer fires once control is back in the event loop, hence after the paint.
            // The line it prints, time then kB, is what the parent parses.
            QTimer::singleShot(0, [] {
                std::cout << now_ns() << ' ' << rss_kb() << std::endl;
                QCoreApplication::exit(0);
            });
        }
        return false;
    }

private:
    bool seen_ = false;
};

// The probe is declared outside run() so that it outlives the window it watches. An argc of 1
// keeps "--child" out of the program's own arguments.
int child(int argc, char** argv) {
    FirstPaint probe;
    return vantrel::app::run(argc, argv, [&probe](QWidget& w) { w.installEventFilter(&probe); });
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const auto n = v.size();
    // With 15 values this is v[7]; with 4 it is the mean of v[1] and v[2].
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

} // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "--child") return child(1, argv);
    const int runs = argc > 1 ? std::atoi(argv[1]) : 15;
    // The last argument 0 keeps a platform the caller has already chosen.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    std::vector<double> ms, mb;
    for (int i = 0; i < runs; ++i) {
        // Process id and run number make the folder name differ for each child, so no run finds
        // the database of an earlier one.
        const auto dir = std::filesystem::temp_directory_path() /
                         ("vantrel-start-" + std::to_string(getpid()) + "-" + std::to_string(i));
        std::filesystem::create_directories(dir);
        setenv("XDG_CONFIG_HOME", dir.c_str(), 1);
        int out[2];
        if (pipe(out) != 0) return 1;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        // The child's standard output becomes the pipe's write end; the read end is of no use to
        // it and is closed.
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        char child_flag[] = "--child";
        char* args[] = {argv[0], child_flag, nullptr};
        pid_t pid = 0;
        // Read before the spawn, so that creating the process counts as part of the start.
        const long long start = now_ns();
        if (posix_spawn(&pid, argv[0], &actions, nullptr, args, environ) != 0) return 1;
        // The parent has to drop its own write end, or the read loop below would never see end of
        // file.
        close(out[1]);
        std::string text;
        char buf[256];
        ssize_t n;
        // Runs until the child's end of the pipe closes. Reading comes before waitpid, so a child
        // that prints a lot cannot block on a full pipe while the parent waits for it.
        while ((n = read(out[0], buf, sizeof buf)) > 0)
            text.append(buf, n);
        close(out[0]);
        int status = 0;
        waitpid(pid, &status, 0);
        posix_spawn_file_actions_destroy(&actions);
        std::filesystem::remove_all(dir);
        long long painted = 0;
        long rss = 0;
        if (sscanf(text.c_str(), "%lld %ld", &painted, &rss) != 2) {
            std::cerr << "child gave no measurement: " << text << '\n';
            return 1;
        }
        // Nanoseconds to milliseconds; the next line turns kB into MB, so 153600 becomes 150.
        ms.push_back((painted - start) / 1e6);
        mb.push_back(rss / 1024.0);
    }
    std::printf("start to first paint: median %.1f ms (min %.1f, max %.1f, %d runs)\n", median(ms),
                *std::min_element(ms.begin(), ms.end()), *std::max_element(ms.begin(), ms.end()),
                runs);
    std::printf("resident memory at first paint: median %.1f MB\n", median(mb));
    return 0;
}
