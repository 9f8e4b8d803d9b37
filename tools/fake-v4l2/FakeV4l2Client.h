#pragma once
// Talks to the scripted cameras of a process that preloads fake-v4l2: one
// command line per connection to the control socket in its state folder
// (FAKE_V4L2_DIR), one answer line back. Every wait is bounded.
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>

namespace fakev4l2 {

class Client {
public:
    // dir empty: FAKE_V4L2_DIR of this process.
    explicit Client(std::string dir = {}) : m_dir(dir.empty() ? env() : std::move(dir)) {}
    const std::string &dir() const { return m_dir; }

    // The answer line ("ok ..." / "error ..."); "" when nobody answers in time.
    std::string send(const std::string &line, int timeoutMs = 5000) const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0)
            return {};
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const std::string path = m_dir + "/control";
        std::string reply;
        if (path.size() < sizeof addr.sun_path) {
            std::strcpy(addr.sun_path, path.c_str());
            const std::string msg = line + "\n";
            if (::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
                ::send(fd, msg.data(), msg.size(), MSG_NOSIGNAL) == ssize_t(msg.size())) {
                const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
                char buf[512];
                // Read to the end: the server's side is closed once it has answered.
                for (;;) {
                    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        end - std::chrono::steady_clock::now());
                    pollfd p{fd, POLLIN, 0};
                    if (left.count() <= 0 || ::poll(&p, 1, int(left.count())) <= 0)
                        break;
                    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    reply.append(buf, size_t(n));
                }
            }
        }
        ::close(fd);
        return reply.substr(0, reply.find('\n'));
    }

    bool ok(const std::string &line) const { return send(line).rfind("ok", 0) == 0; }

    // A number from "stats <camera>", e.g. stat(0, "delivered"); -1 when absent.
    long long stat(int camera, const std::string &key) const
    {
        std::istringstream in(send("stats " + std::to_string(camera)));
        std::string word;
        while (in >> word)
            if (word.rfind(key + "=", 0) == 0)
                return std::atoll(word.c_str() + key.size() + 1);
        return -1;
    }

    // The fake's call log (plugs, formats, controls, stream starts).
    std::string log() const
    {
        std::ifstream in(m_dir + "/calls.log");
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

private:
    static std::string env()
    {
        const char *d = std::getenv("FAKE_V4L2_DIR");
        return d ? d : "";
    }
    std::string m_dir;
};

} // namespace fakev4l2
