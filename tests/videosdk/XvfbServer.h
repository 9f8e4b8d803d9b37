#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// A private Xvfb for one test, on a display number it picks itself (-displayfd), stopped by its pid.
class XvfbServer {
public:
    explicit XvfbServer(const std::vector<std::string>& extraArgs = {});
    ~XvfbServer();
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    bool Ready() const { return !display_.empty(); }
    // ":N"
    const std::string& Display() const { return display_; }
    pid_t Pid() const { return pid_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};
