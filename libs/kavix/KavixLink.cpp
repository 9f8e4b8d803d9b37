/*
 * Holds the process-wide state: a session made from the environment, the receiver, the frame
 * buffer and the size tables. startSocket() must succeed first, since httpStart(), command() and
 * resolutionTable() give -1 or null without a session. Frames travel from the receiver thread
 * through m_slot to getFrame(), while commands run on the calling thread.
 */
#include "KavixLink.h"

#include "KavixExchange.h"
#include "KavixLog.h"
#include "KavixTable.h"
#include "kavix.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace kavix {

KavixLink &KavixLink::instance()
{
    static KavixLink link;
    return link;
}

KavixLink::KavixLink() : m_buffer(new unsigned char[KAVIX_FRAME_BUFFER_SIZE]())
{
}

std::shared_ptr<KavixLink::Session> KavixLink::session()
{
    // The returned copy keeps the address and canceller alive for a running command even after
    // closeSocket() has dropped m_session.
    std::lock_guard lock(m_sessionMutex);
    return m_session;
}

int KavixLink::startSocket()
{
    const char *env = std::getenv("KAVIX_CAMERA");
    const std::string_view text = env && *env ? std::string_view(env) : KavixAddress::defaultText;
    std::string error;
    auto address = KavixAddress::parse(text, error);
    if (!address) {
        KavixLog::error("KAVIX_CAMERA=%.*s cannot be used: %s; the camera link stays closed", int(text.size()),
                        text.data(), error.c_str());
        return -1;
    }
    std::lock_guard lock(m_sessionMutex);
    // An open session keeps its address even if the variable has changed since; the call still
    // returns 0.
    if (!m_session) {
        m_session = std::make_shared<Session>();
        m_session->address = std::move(*address);
    }
    return 0;
}

int KavixLink::closeSocket()
{
    std::shared_ptr<Session> closing;
    {
        std::lock_guard lock(m_sessionMutex);
        closing.swap(m_session);
    }
    // Running commands share this canceller and are ended by it, while a later startSocket()
    // creates a session with a fresh one.
    if (closing)
        closing->cancel.cancel();
    httpStop();
    return closing ? 0 : -1;
}

int KavixLink::httpStart()
{
    const auto current = session();
    if (!current)
        return -1;
    std::lock_guard lock(m_receiverMutex);
    if (m_receiver)
        return -1;
    // Cleared before the new thread starts, so a part left unseen from an earlier run is not
    // delivered as new.
    m_slot.clear();
    m_receiver = std::make_unique<KavixFrameReceiver>(current->address, m_slot);
    m_receiving.store(true);
    return 0;
}

int KavixLink::httpStop()
{
    std::lock_guard lock(m_receiverMutex);
    m_receiving.store(false);
    // Destroying the receiver cancels and joins its thread, so nothing publishes to m_slot
    // afterwards.
    m_receiver.reset();
    return 0;
}

unsigned char *KavixLink::getFrame()
{
    if (!m_receiving.load())
        return nullptr;
    std::lock_guard lock(m_frameMutex);
    int32_t count = 0;
    if (m_slot.take(m_taken)) {
        // The receiver never publishes more than the capacity; the check keeps it so.
        count = int32_t(std::min<size_t>(m_taken.size(), KAVIX_FRAME_CAPACITY));
        std::memcpy(m_buffer.get(), m_taken.data(), size_t(count));
    }
    // The count is stored lowest byte first on every machine: 300 becomes 2C 01 00 00. Without a
    // new part it is 0 and the old picture bytes stay in the buffer.
    const uint32_t bits = uint32_t(count);
    for (int i = 0; i < 4; ++i)
        m_buffer[KAVIX_FRAME_COUNT_OFFSET + i] = static_cast<unsigned char>(bits >> (8 * i));
    return m_buffer.get();
}

int KavixLink::command(std::string_view path, std::string_view body)
{
    const auto current = session();
    if (!current)
        return -1;
    return KavixExchange::run(current->address, current->cancel, "POST", path, body).commandResult();
}

unsigned char *KavixLink::resolutionTable()
{
    const auto current = session();
    if (!current)
        return nullptr;
    const KavixExchange answer = KavixExchange::run(current->address, current->cancel, "GET", "/api/resolutions");
    if (answer.io != KavixIo::Ok || answer.status != 200)
        return nullptr;
    auto block = KavixTable::parse(answer.body);
    if (!block) {
        KavixLog::print("size table malformed");
        return nullptr;
    }
    std::lock_guard lock(m_tableMutex);
    // An equal table is handed out again, so repeated calls with the same answer do not grow
    // m_tables.
    for (const auto &kept : m_tables)
        if (*kept == *block)
            return kept->data();
    // Growing m_tables moves only the unique_ptrs, so pointers handed out earlier stay valid.
    m_tables.push_back(std::make_unique<std::vector<unsigned char>>(std::move(*block)));
    return m_tables.back()->data();
}

} // namespace kavix
