/*
 * Keeps a stream connection to the camera going on a thread of its own. run() repeats session(),
 * which connects, asks for /stream and checks the answer; readParts() then cuts the multipart body
 * into parts and publishes the complete ones to the slot. A failure just returns up to run(),
 * which pauses and starts over with a new connection. Only cancelling m_cancel ends that loop.
 */
#include "KavixFrameReceiver.h"

#include "KavixConnection.h"
#include "KavixHttpHead.h"
#include "KavixLog.h"
#include "kavix.h"

#include <poll.h>
#include <pthread.h>

#include <memory>

namespace kavix {

KavixFrameReceiver::KavixFrameReceiver(KavixAddress address, KavixLatestPart &slot)
    : m_address(std::move(address)), m_slot(slot)
{
    // Started in the body, when the other members are already constructed, because run() uses them
    // at once.
    m_thread = std::thread(&KavixFrameReceiver::run, this);
}

KavixFrameReceiver::~KavixFrameReceiver()
{
    stop();
}

void KavixFrameReceiver::stop()
{
    // Cancel comes first, as the join would otherwise wait for a loop with no other end.
    // joinable() lets a second call, such as the destructor's after an explicit stop(), skip the
    // join, and the id check keeps the thread from joining itself.
    m_cancel.cancel();
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void KavixFrameReceiver::run()
{
    pthread_setname_np(pthread_self(), "kavix-frames");
    while (!m_cancel.cancelled()) {
        session();
        // The pause before the next try; the canceller ends it at once.
        KavixBound pause = KavixBound::fixed(retryPause);
        while (!m_cancel.cancelled() && !pause.passed()) {
            pollfd fd{m_cancel.fd(), POLLIN, 0};
            // With a negative descriptor poll() watches nothing and is a plain sleep; the 50 ms
            // cap then still gets cancelled() checked regularly.
            poll(&fd, m_cancel.fd() >= 0 ? 1 : 0, std::min(pause.remainingMs(), 50));
        }
    }
}

void KavixFrameReceiver::session()
{
    std::unique_ptr<KavixConnection> connection;
    KavixIo io = KavixConnection::open(m_address, m_cancel, KavixBound::fixed(connectBound), connection);
    if (io != KavixIo::Ok) {
        KavixLog::print("stream: connect %s", kavixIoName(io));
        return;
    }
    const std::string request = "GET /stream HTTP/1.1\r\nHost: " + m_address.authority() + "\r\n\r\n";
    // The stream has no planned end, so silence is limited here, not total time.
    KavixBound bound = KavixBound::idle(silenceBound);
    KavixHttpHead head;
    io = connection->sendAll(request, bound);
    if (io == KavixIo::Ok)
        io = head.readAnswer(*connection, bound);
    if (io != KavixIo::Ok) {
        KavixLog::print("stream: answer %s", kavixIoName(io));
        return;
    }
    const std::string boundary = head.boundary();
    if (head.status() != 200 || boundary.empty()) {
        KavixLog::print("stream: status %d, %s", head.status(), boundary.empty() ? "no boundary" : "boundary");
        return;
    }
    readParts(*connection, boundary);
}

void KavixFrameReceiver::readParts(KavixConnection &connection, const std::string &boundary)
{
    const std::string delimiter = "--" + boundary;
    const std::string closing = delimiter + "--";
    std::vector<unsigned char> part;
    KavixBound bound = KavixBound::idle(silenceBound);
    std::string line;
    for (;;) {
        // Up to the next delimiter: the CR LF after a body, or a preamble.
        size_t skipped = 0;
        for (;;) {
            const KavixIo io = connection.readLine(line, KavixHttpHead::maxLine, bound);
            if (io != KavixIo::Ok) {
                KavixLog::print("stream: delimiter %s", kavixIoName(io));
                return;
            }
            // Whole lines are compared: with boundary "abc", "--abc" starts a part and "--abc--"
            // ends the stream, after which run() reconnects.
            if (line == delimiter)
                break;
            if (line == closing)
                return;
            // The 2 stands for the CR LF that readLine() removed, so the empty line after a body
            // counts as 2 bytes.
            skipped += line.size() + 2;
            if (skipped > KavixHttpHead::maxBytes) {
                KavixLog::print("stream: no delimiter");
                return;
            }
        }
        KavixHttpHead head;
        KavixIo io = head.readFields(connection, bound);
        if (io != KavixIo::Ok) {
            KavixLog::print("stream: part head %s", kavixIoName(io));
            return;
        }
        const auto length = head.contentLength();
        // A part's end is found by its length alone, so picture bytes that look like a delimiter
        // cannot split it; without a length there is no way to go on.
        if (!length || *length < 0 || *length > maxSkippedPart) {
            KavixLog::print("stream: part without a usable Content-Length");
            return;
        }
        if (*length > KAVIX_FRAME_CAPACITY) {
            // Never reaches the buffer: the caller does not check the count.
            KavixLog::print("stream: part of %lld bytes dropped", *length);
            // The body must still be consumed, or its bytes would be read as delimiter lines in
            // the next round.
            io = connection.skip(size_t(*length), bound);
        } else {
            // After a publish() part holds an older buffer of another size, so it is resized every
            // time. A body cut short is not published.
            part.resize(size_t(*length));
            io = connection.readExact(part.data(), part.size(), bound);
            if (io == KavixIo::Ok)
                m_slot.publish(part);
        }
        if (io != KavixIo::Ok) {
            KavixLog::print("stream: part body %s", kavixIoName(io));
            return;
        }
    }
}

} // namespace kavix
