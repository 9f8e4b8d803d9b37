#pragma once
// The live image view, for now: it keeps the last frame and paints it. The full view
// (zoom, rotation, annotation) replaces it.
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <mutex>
#include <shared_mutex>

class QVideoShowWidget : public QWidget
{
    Q_OBJECT
public:
    QVideoShowWidget(const QString &devName, QWidget *parent);

    // Any thread: the frame is copied under the view's lock; the GUI thread repaints.
    void setImage(const QImage &image);
    QImage LastImage() const;
    int FrameCount() const { return m_frames.load(); }

    void SetDeviceName(const QString &name);
    QString DevName() const;
    QString PrevDevName() const;
    // Clears the previous name when it is `name`; true when it did. One caller wins.
    bool TakePrevDevName(const QString &name);

    void SetActive(bool active) { m_active.store(active); }
    bool IsActive() const { return m_active.load(); }

signals:
    // GUI thread: a new frame has been painted.
    void VideoFramePlay();

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // Standard locks: the thread checkers see them.
    mutable std::mutex m_nameLock;
    QString m_devName;
    QString m_prevDevName;
    mutable std::shared_mutex m_imageLock;
    QImage m_image;
    std::atomic<bool> m_active{false};
    std::atomic<int> m_frames{0};
    std::atomic<bool> m_newFrame{false};
};
