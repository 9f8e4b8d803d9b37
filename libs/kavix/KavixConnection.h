#pragma once
// One TCP connection to the camera, non-blocking underneath: every wait is a
// poll() bounded by a KavixBound and ended at once by the canceller.
#include "KavixAddress.h"
#include "KavixBound.h"
#include "KavixCanceller.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kavix {

enum class KavixIo { Ok, Closed, Timeout, Cancelled, Failed, TooLong };
const char *kavixIoName(KavixIo io);

class KavixConnection {
public:
    // Resolves the address here (on the caller's worker thread) and connects
    // within the bound, trying each resolved address in turn.
    static KavixIo open(const KavixAddress &address, const KavixCanceller &cancel, KavixBound bound,
                        std::unique_ptr<KavixConnection> &out);
    ~KavixConnection();
    KavixConnection(const KavixConnection &) = delete;
    KavixConnection &operator=(const KavixConnection &) = delete;

    KavixIo sendAll(std::string_view data, KavixBound &bound);
    // One line without its CR LF; TooLong past maxLength bytes.
    KavixIo readLine(std::string &line, size_t maxLength, KavixBound &bound);
    KavixIo readExact(unsigned char *dst, size_t n, KavixBound &bound);
    KavixIo skip(size_t n, KavixBound &bound);

private:
    KavixConnection(int fd, const KavixCanceller &cancel) : m_fd(fd), m_cancel(cancel), m_in(64 * 1024) {}
    // Waits for the socket to be readable or writable (events), the bound or the canceller.
    KavixIo wait(short events, KavixBound &bound);
    KavixIo fill(KavixBound &bound);
    // One recv of at most capacity bytes, waiting as needed; got > 0 on Ok.
    KavixIo receive(void *dst, size_t capacity, size_t &got, KavixBound &bound);
    size_t buffered() const { return m_end - m_begin; }

    int m_fd;
    const KavixCanceller &m_cancel;
    std::vector<char> m_in;
    size_t m_begin = 0;
    size_t m_end = 0;
};

} // namespace kavix
