#pragma once
// The snapshot page: a small floating picture of the live camera. A press captures a fresh
// frame into the private temporary folder and drags that file out to other programs.
#include "CaptureOutcome.h"
#include "FrameSlot.h"

#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class VideoDevice;

class QSnapWidget : public QWidget
{
    Q_OBJECT
public:
    // The live capture values at the moment of a press: the video page's selection when it
    // selects, the main window's deskew and angle, and the picture format's name ("JPG").
    struct CaptureValues
    {
        bool crop = false;
        QRect selection;
        bool deskew = false;
        int angle = 0;
        QString format;
    };
    using CaptureSource = std::function<CaptureValues()>;

    // What a drag carries: the fresh capture, its file URL and the drag picture.
    struct DragData
    {
        QString path;
        std::unique_ptr<QMimeData> mime;
        QPixmap picture;
    };

    // Without a device or values, a press finds no picture to drag.
    explicit QSnapWidget(QWidget *parent = nullptr, VideoDevice *device = nullptr, CaptureSource values = {});
    ~QSnapWidget() override;

    // GUI thread: a picture shown as a camera frame would be.
    void setImage(const QImage &image);
    // Where the frame router offers camera frames and reads the active flag (camera threads).
    FrameSlot &Feed() { return m_feed; }
    void SetActive(bool active) { m_feed.SetActive(active); }
    bool IsActive() const { return m_feed.IsActive(); }
    // Any thread: the newest frame.
    QImage CurrentImage() const { return m_feed.Newest(); }
    // Frames stored so far.
    int FrameCount() const { return m_feed.Count(); }

    // A new capture in the private folder, loaded into the drag data; nullopt when no
    // picture came or it could not be written, which outcome tells (the caller reports it).
    std::optional<DragData> PrepareDrag(CaptureOutcome *outcome = nullptr);
    // The drag-out of a press: PrepareDrag, then the drag through the UI services.
    void StartDrag();

public slots:
    // A new frame waits in the slot.
    void timerRepaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ShowImageEmpty(QWidget *parent);

    // The newest frame becomes the picture; an empty one waits to be told.
    void AdoptNewestFrame();

    FrameSlot m_feed{FrameSlot::EmptyFrames::Reported};
    QImage m_image; // what is painted
    // One empty-frame box at a time, however many camera frames ask for it.
    bool m_emptyBoxShown = false;
    bool m_emptyWaiting = false;
    VideoDevice *m_device;
    CaptureSource m_values;
};
