#include "VideoRotateTarget.h"

#include "QVideoShowWidget.h"
#include "VideoHost.h"

float VideoRotateTarget::AddViewAngle(float delta)
{
    // The host normalises the angle as it stores it.
    m_host.SetViewAngle(m_host.ViewAngle() + delta);
    return m_host.ViewAngle();
}

int VideoRotateTarget::GetViewRotate() const { return m_view.GetRotate(); }
void VideoRotateTarget::SetViewRotate(int rotate) { m_view.SetRotate(rotate); }
void VideoRotateTarget::RotateView(int degrees) { m_view.RotateView(degrees); }
void VideoRotateTarget::RepaintView() { m_view.update(); }
