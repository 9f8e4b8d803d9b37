#pragma once
// The frame receiver: one thread reading the camera's multipart stream and
// keeping the newest complete part; it reconnects every 500 ms until stopped.
// Threads: the receiver thread writes only to the KavixLatestPart; stop()
// cancels every wait at once and joins.
#include "KavixAddress.h"
#include "KavixCanceller.h"
#include "KavixLatestPart.h"

#include <chrono>
#include <thread>

namespace kavix {

class KavixConnection;

class KavixFrameReceiver {
public:
    static constexpr std::chrono::milliseconds retryPause{500};
    static constexpr std::chrono::milliseconds connectBound{1000};
    // A stream silent this long is taken as gone.
    static constexpr std::chrono::milliseconds silenceBound{3000};
    // Bigger parts are skipped; beyond this a length is taken as broken.
    static constexpr long long maxSkippedPart = 64LL * 1024 * 1024;

    KavixFrameReceiver(KavixAddress address, KavixLatestPart &slot);
    ~KavixFrameReceiver();
    KavixFrameReceiver(const KavixFrameReceiver &) = delete;
    KavixFrameReceiver &operator=(const KavixFrameReceiver &) = delete;

    void stop();

private:
    void run();
    // One connection's life; returns when it fails, ends or is cancelled.
    void session();
    void readParts(KavixConnection &connection, const std::string &boundary);

    KavixAddress m_address;
    KavixLatestPart &m_slot;
    KavixCanceller m_cancel;
    std::thread m_thread;
};

} // namespace kavix
