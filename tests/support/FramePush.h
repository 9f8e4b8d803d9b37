#pragma once
// Frames pushed into the routers from a thread of its own, as the camera library does.
#include <QImage>

#include <functional>
#include <thread>

inline QImage GreenTestFrame()
{
    QImage image(64, 48, QImage::Format_RGB888);
    image.fill(Qt::green);
    return image;
}

// Runs push `count` times on a new thread and waits for it.
inline void PushFromThread(const std::function<void()> &push, int count = 1)
{
    std::thread t([&] {
        for (int i = 0; i < count; ++i)
            push();
    });
    t.join();
}
