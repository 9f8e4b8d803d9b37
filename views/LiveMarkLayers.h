// The two annotation layers over one live view: the drawing layer and the input layer,
// children of the view. The view and its page drive them through VideoMarkLayer; the
// drawing layer holds the camera's frames back through the view's device.
#pragma once

#include "BuildTraits.h"
#include "IFrameSwitch.h"
#include "MarkSurface.h"
#include "VideoMarkLayer.h"

#include <QPoint>

#include <functional>

class IMarkHost;
class IViewGeometry;
class QVideoMarkTopWidget;
class QWidget;
class QvideoMarkWidget;
class VideoDevice;

class LiveMarkLayers : public VideoMarkLayer, public IFrameSwitch
{
public:
    // view: the live view (parent of both layers), seen by the layers through geometry.
    // A press holds the frames through the view's device, else through frames (may be null).
    LiveMarkLayers(QWidget *view, IViewGeometry *geometry, IMarkHost *host, VideoDevice *device,
                   IFrameSwitch *frames = nullptr, MarkSurface surface = BuildTraits::current().liveMarks);
    // Deletes both layers (input layer first) while the frame switch still exists.
    ~LiveMarkLayers() override;
    LiveMarkLayers(const LiveMarkLayers &) = delete;
    LiveMarkLayers &operator=(const LiveMarkLayers &) = delete;

    void SetViewMatrix(const QTransform &matrix, QRect imageRect) override;
    void ZoomMarks(float factor, QPoint centre) override;
    void RotateMarks(int degrees, QPoint centre) override;
    void MoveMarks(QPoint delta) override;
    void ClearMarks() override;
    void FinishTextEdit() override;
    void HideTextEdit() override;
    void SetMarkType(int type) override;
    void Undo() override;
    void Redo() override;
    void SetInputVisible(bool on) override;

    void SetFrameProcessingOn(bool on) override;

    // Hears every press on the input layer before the mark starts.
    void SetPressListener(std::function<void(QPoint)> listener);

    QvideoMarkWidget *DrawLayer() const { return m_draw; }
    QVideoMarkTopWidget *InputLayer() const { return m_top; }

private:
    VideoDevice *m_device;
    IFrameSwitch *m_frames;
    QvideoMarkWidget *m_draw;   // child of the view
    QVideoMarkTopWidget *m_top; // child of the view
};
