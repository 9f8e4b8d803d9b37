#pragma once
#include <string>
#include <sys/types.h>
#include <vector>

// The loopback RTSP server of tools/, started for one test and stopped by its pid.
class RtspTestServer {
public:
    // args: the server's options; password: handed over in its environment, never as an argument.
    explicit RtspTestServer(const std::vector<std::string>& args, const std::string& password = {});
    ~RtspTestServer();
    RtspTestServer(const RtspTestServer&) = delete;
    RtspTestServer& operator=(const RtspTestServer&) = delete;

    bool Ready() const { return port_ > 0; }
    int Port() const { return port_; }
    pid_t Pid() const { return pid_; }
    void Freeze();

private:
    pid_t pid_ = -1;
    int port_ = 0;
};
