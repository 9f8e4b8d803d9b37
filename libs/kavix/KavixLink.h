#pragma once
// The state behind the C interface: the address read by StartSocket, the
// frame receiver, the frame buffer and the size tables handed out.
//
// Threads: m_sessionMutex guards m_session (address and the canceller of the
// running commands); m_receiverMutex guards the receiver and is held while it
// starts or stops, so a second Http_Stop returns only once the first one has
// ended it. m_frameMutex guards the frame buffer. No lock is held during a
// command's network wait.
#include "KavixAddress.h"
#include "KavixCanceller.h"
#include "KavixFrameReceiver.h"
#include "KavixLatestPart.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace kavix {

class KavixLink {
public:
    // The one link of the process (the C interface has no handle).
    static KavixLink &instance();

    int startSocket();
    int closeSocket();
    int httpStart();
    int httpStop();
    unsigned char *getFrame();
    int command(std::string_view path, std::string_view body);
    unsigned char *resolutionTable();

private:
    struct Session {
        KavixAddress address;
        KavixCanceller cancel;
    };
    KavixLink();
    std::shared_ptr<Session> session();

    std::mutex m_sessionMutex;
    std::shared_ptr<Session> m_session;

    std::mutex m_receiverMutex;
    std::unique_ptr<KavixFrameReceiver> m_receiver;
    std::atomic<bool> m_receiving{false};
    KavixLatestPart m_slot;

    std::mutex m_frameMutex;
    // Lives as long as the process, so a pointer a caller still holds never dangles.
    std::unique_ptr<unsigned char[]> m_buffer;
    std::vector<unsigned char> m_taken;

    std::mutex m_tableMutex;
    // Every distinct table returned, kept unchanged for the callers.
    std::vector<std::unique_ptr<std::vector<unsigned char>>> m_tables;
};

} // namespace kavix
