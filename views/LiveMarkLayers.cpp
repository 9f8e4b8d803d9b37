/*
 * Creates the drawing and input layers over one live view, keeps them hidden until drawing starts
 * and deletes them with itself. Calls that change marks go on to the drawing layer, while the view
 * matrix goes to both. The drawing layer's requests to hold or resume frames come back here and
 * are passed on to the camera's side.
 */
#include "LiveMarkLayers.h"

#include "QVideoMarkTopWidget.h"
#include "QvideoMarkWidget.h"
#include "VideoDevice.h"

LiveMarkLayers::LiveMarkLayers(QWidget *view, IViewGeometry *geometry, IMarkHost *host, VideoDevice *device,
                               IFrameSwitch *frames, MarkSurface surface)
    : m_device(device), m_frames(frames)
{
    // The drawing layer comes first because the input layer is built with a pointer to it.
    m_draw = new QvideoMarkWidget(view, geometry, host, this, surface);
    m_top = new QVideoMarkTopWidget(view, m_draw, host);
    m_draw->hide();
    m_top->hide();
}

LiveMarkLayers::~LiveMarkLayers()
{
    delete m_top;
    delete m_draw;
}

void LiveMarkLayers::SetViewMatrix(const QTransform &matrix, QRect imageRect)
{
    m_draw->SetViewMatrix(matrix, imageRect);
    m_top->SetViewMatrix(matrix, imageRect);
}

void LiveMarkLayers::ZoomMarks(float factor, QPoint centre)
{
    m_draw->ZoomMarks(factor, centre);
}

void LiveMarkLayers::RotateMarks(int degrees, QPoint centre)
{
    m_draw->RotateMarks(degrees, centre);
}

void LiveMarkLayers::MoveMarks(QPoint delta)
{
    m_draw->MoveMarks(delta);
}

void LiveMarkLayers::ClearMarks()
{
    m_draw->ClearMarks();
}

void LiveMarkLayers::FinishTextEdit()
{
    m_draw->FinishTextEdit();
}

void LiveMarkLayers::HideTextEdit()
{
    m_draw->Core().ShowTextBox(false);
}

void LiveMarkLayers::SetMarkType(int type)
{
    m_draw->SetMarkType(type);
}

void LiveMarkLayers::Undo()
{
    m_draw->Undo();
}

void LiveMarkLayers::Redo()
{
    m_draw->Redo();
}

void LiveMarkLayers::SetInputVisible(bool on)
{
    // Drawing shows both; leaving it hides the input only, so the marks stay in view.
    if (on) {
        m_draw->show();
        m_top->show();
        // Raised above the drawing layer, so that pointer input reaches this one.
        m_top->raise();
    } else {
        m_top->hide();
    }
}

void LiveMarkLayers::SetPressListener(std::function<void(QPoint)> listener)
{
    m_top->SetPressListener(std::move(listener));
}

void LiveMarkLayers::SetFrameProcessingOn(bool on)
{
    // The device wins when both are given; with neither, the call does nothing.
    if (m_device)
        m_device->SetFrameProcessing(on);
    else if (m_frames)
        m_frames->SetFrameProcessingOn(on);
}
