#pragma once
// The snapshot page: a small floating picture of the live camera. A press captures a fresh
// frame into the private temporary folder and drags that file out to other programs.
#include "CaptureOutcome.h"

#include <QImage>
#include <QMimeData>
#include <QPixmap>
#include <QReadWriteLock>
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

    // Frame entry; called by the frame router on camera threads.
    void setImage(const QImage &image);
    void SetActive(bool active) { m_active.store(active); }
    bool IsActive() const { return m_active.load(); }
    QImage CurrentImage() const;
    // Frames stored so far.
    int FrameCount() const { return m_frames.load(); }

    // A new capture in the private folder, loaded into the drag data; nullopt when no
    // picture came or it could not be written, which outcome tells (the caller reports it).
    std::optional<DragData> PrepareDrag(CaptureOutcome *outcome = nullptr);
    // The drag-out of a press: PrepareDrag, then the drag through the UI services.
    void StartDrag();

signals:
    void ImageChanged();

public slots:
    void timerRepaint();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void ShowImageEmpty(QWidget *parent);

    // The router reads it on camera threads.
    std::atomic<bool> m_active{false};
    QImage m_image;
    QReadWriteLock m_dragLock;
    mutable QReadWriteLock m_imageLock;
    QReadWriteLock m_urlLock;
    // One null-frame box at a time, however many camera frames ask for it.
    std::atomic<bool> m_emptyBoxPending{false};
    std::atomic<int> m_frames{0};
    VideoDevice *m_device;
    CaptureSource m_values;
};
