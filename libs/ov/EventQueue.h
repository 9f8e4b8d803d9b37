#pragma once
// One callback thread: runs posted calls in order, never under the poster's locks.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace ov {

class EventQueue {
public:
    EventQueue();
    ~EventQueue();
    EventQueue(const EventQueue &) = delete;
    EventQueue &operator=(const EventQueue &) = delete;

    // tag groups the calls of one device so they can be withdrawn together.
    void post(uint32_t tag, std::function<void()> call);
    // Drops the waiting calls of tag and waits for its running one to end,
    // unless the caller is that running call.
    void withdraw(uint32_t tag);
    // Drops every waiting call and ends the thread after the running call.
    void stop();

private:
    struct State {
        struct Item {
            uint32_t tag;
            std::function<void()> call;
        };
        std::mutex mutex;
        std::condition_variable cv;
        std::deque<Item> items;
        bool stopping = false;
        bool running = false;
        uint32_t runningTag = 0;
        std::thread::id threadId;
    };
    static void run(std::shared_ptr<State> state);

    // Shared with the thread, which may outlive this object when stopped from its own call.
    std::shared_ptr<State> m_state;
    std::mutex m_threadMutex;
    std::thread m_thread;
};

} // namespace ov
