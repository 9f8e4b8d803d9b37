#pragma once
// The assistant-camera window, for now: its camera's model id and the frames it gets.
#include <QImage>
#include <QString>
#include <QWidget>

#include <atomic>
#include <mutex>

class QAssisDevWidget : public QWidget
{
    Q_OBJECT
public:
    QAssisDevWidget(const QString &devPid, QWidget *parent = nullptr);

    QString GetDevPid() const;
    // Any thread.
    void SetImage(const QImage &image);
    int FrameCount() const { return m_frames.load(); }

private:
    mutable std::mutex m_lock;
    QString m_devPid;
    QImage m_image;
    std::atomic<int> m_frames{0};
};
