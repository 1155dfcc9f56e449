#pragma once
// Gives windowed tests a display: the one in DISPLAY, else a private Xvfb started for this
// process and stopped at exit.

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace render_test {

inline bool HaveXvfb() {
    return access("/usr/bin/Xvfb", X_OK) == 0;
}

inline pid_t& XvfbPid() {
    static pid_t pid = 0;
    return pid;
}

inline void StopXvfb() {
    if (XvfbPid() > 0) {
        kill(XvfbPid(), SIGTERM);
        waitpid(XvfbPid(), nullptr, 0);
        XvfbPid() = 0;
    }
}

// True when a display is usable; starts Xvfb if there is none and it is installed.
inline bool EnsureDisplay() {
    const char* d = std::getenv("DISPLAY");
    if (d && *d) return true;
    if (!HaveXvfb()) return false;
    int fds[2];
    if (pipe(fds) != 0) return false;
    pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        // Dies with the test even when the test crashes before its exit handlers run.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        close(fds[0]);
        int devnull = open("/dev/null", O_WRONLY);
        if (devnull >= 0) {
            dup2(devnull, 1);
            dup2(devnull, 2);
        }
        std::string fd = std::to_string(fds[1]);
        execl("/usr/bin/Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1280x1024x24",
              "-nolisten", "tcp", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    // Xvfb writes the display number it took once it is ready.
    std::string number;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return false;
    }
    XvfbPid() = pid;
    std::atexit(StopXvfb);
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return true;
}

}  // namespace render_test
