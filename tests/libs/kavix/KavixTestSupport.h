#pragma once
// Shared helpers of the Kavix tests: the address variable, bounded polling of
// the frame buffer and reading its count.
#include "TestTime.h"
#include "kavix.h"

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace kavixtest {

inline void useCamera(const std::string &address)
{
    setenv("KAVIX_CAMERA", address.c_str(), 1);
}

inline void useCameraPort(int port)
{
    useCamera("127.0.0.1:" + std::to_string(port));
}

inline int32_t frameCount(const unsigned char *buffer)
{
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i)
        v |= uint32_t(buffer[KAVIX_FRAME_COUNT_OFFSET + i]) << (8 * i);
    return int32_t(v);
}

// Polls Get_Frame every 20 ms until a picture comes or the bound (scaled) passes; the count, or 0.
inline int32_t waitFrame(std::chrono::milliseconds bound = std::chrono::seconds(15))
{
    const auto until = std::chrono::steady_clock::now() + Scaled(bound);
    while (std::chrono::steady_clock::now() < until) {
        const unsigned char *buffer = Get_Frame();
        if (buffer && frameCount(buffer) > 0)
            return frameCount(buffer);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// As waitFrame, and copies the picture out of the buffer the same call filled.
inline std::vector<unsigned char> waitFrameBytes(std::chrono::milliseconds bound = std::chrono::seconds(15))
{
    const auto until = std::chrono::steady_clock::now() + Scaled(bound);
    while (std::chrono::steady_clock::now() < until) {
        const unsigned char *buffer = Get_Frame();
        if (buffer && frameCount(buffer) > 0)
            return std::vector<unsigned char>(buffer, buffer + frameCount(buffer));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return {};
}

inline int32_t readInt32(const unsigned char *at)
{
    return int32_t(uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24);
}

} // namespace kavixtest

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kavixtest {

// Sends raw bytes to 127.0.0.1:port and returns everything answered until the
// peer closes (or 5 s of silence).
inline std::string rawRequest(int port, const std::string &request)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(uint16_t(port));
    timeval timeout{5, 0};
    setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    std::string answer;
    if (connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0) {
        send(fd, request.data(), request.size(), MSG_NOSIGNAL);
        char buffer[4096];
        ssize_t got;
        while ((got = recv(fd, buffer, sizeof buffer, 0)) > 0)
            answer.append(buffer, size_t(got));
    }
    close(fd);
    return answer;
}

// The status code of an HTTP answer, 0 when there is none.
inline int statusOf(const std::string &answer)
{
    return answer.size() >= 12 && answer.compare(0, 5, "HTTP/") == 0 ? std::atoi(answer.c_str() + 9) : 0;
}

// A loopback port that nothing listens on (bound, then released).
inline int freePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    bind(fd, reinterpret_cast<sockaddr *>(&address), sizeof address);
    socklen_t length = sizeof address;
    getsockname(fd, reinterpret_cast<sockaddr *>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

} // namespace kavixtest
