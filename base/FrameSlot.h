#pragma once
// A view's newest camera frame and the camera name the frame router matches it by. Camera
// threads offer frames; the view's thread takes the newest one when it paints. Older frames
// not yet taken are dropped, and however fast frames come, one repaint request at most is
// waiting in the view's queue.
// Threads: m_lock guards the frame and the two names; nothing is taken under it. The view
// (GUI thread) owns the slot; the router reaches it only under its routing lock.
#include <QImage>
#include <QObject>
#include <QString>

#include <atomic>
#include <mutex>

class FrameSlot : public QObject
{
    Q_OBJECT
public:
    // What an empty (null) frame is to the view: a blank picture, or a fault it reports
    // while it keeps showing the last picture.
    enum class EmptyFrames { Shown, Reported };
    explicit FrameSlot(EmptyFrames empty = EmptyFrames::Shown, QObject *parent = nullptr);

    // Any thread. refit: the view lays the picture out afresh when it takes this frame.
    void Offer(const QImage &image, bool refit = false);

    struct Taken
    {
        bool fresh = false; // a frame came since the last take
        QImage image;       // the newest frame
        bool refit = false; // a frame since the last take asked for a new layout
        bool empty = false; // a reported empty frame came since the last take
    };
    // The view's thread: the newest frame since the last take.
    Taken Take();
    // The view's thread, when a repaint request arrives: later frames may ask again.
    void RepaintTaken() { m_repaintPending.store(false); }
    // Any thread: the newest frame offered, taken or not.
    QImage Newest() const;
    int Count() const { return m_count.load(); }

    // The camera this view shows, and the one it showed before (the router reports a pane
    // still on the previous camera once).
    void SetName(const QString &name);
    QString Name() const;
    QString PrevName() const;
    // Clears the previous name when it is `name`; true when it did. One caller wins.
    bool TakePrevName(const QString &name);
    void SetActive(bool on) { m_active.store(on); }
    bool IsActive() const { return m_active.load(); }

signals:
    // Queued to the view: the newest frame is waiting.
    void FrameReady();

private:
    void AskRepaint();

    const EmptyFrames m_emptyFrames;
    mutable std::mutex m_lock;
    QImage m_newest;
    bool m_fresh = false;
    bool m_refit = false;
    bool m_empty = false;
    QString m_name;
    QString m_prevName;
    std::atomic<bool> m_active{false};
    std::atomic<bool> m_repaintPending{false};
    std::atomic<int> m_count{0};
};
