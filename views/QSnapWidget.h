#pragma once
// The snapshot page, for now: a top-level window that keeps the frames it gets while active.
#include <QImage>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <shared_mutex>

class QSnapWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QSnapWidget(QWidget *parent = nullptr);

    void setImage(const QImage &image);
    int FrameCount() const { return m_frames.load(); }
    void SetActive(bool active) { m_active.store(active); }
    bool IsActive() const { return m_active.load(); }

private:
    std::shared_mutex m_imageLock;
    QImage m_image;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_frames{0};
};
