#pragma once
// The control channel: a Unix socket in the state folder taking one command
// line per connection and answering one line ("ok ..." or "error ...").
#include <atomic>
#include <functional>
#include <string>
#include <thread>

namespace fakev4l2 {

class ControlServer {
public:
    using Handler = std::function<std::string(const std::string &)>;
    ControlServer(std::string path, Handler handler);
    ~ControlServer();
    ControlServer(const ControlServer &) = delete;
    ControlServer &operator=(const ControlServer &) = delete;

private:
    void run();
    void serve(int client);

    std::string m_path;
    Handler m_handler;
    int m_listen = -1;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

} // namespace fakev4l2
