/*
 * Forwards turns of the angle to the LiveViewAngle and everything else to the live view. Both are
 * held by reference and must outlive this object.
 */
#include "VideoRotateTarget.h"

#include "LiveViewAngle.h"
#include "QVideoShowWidget.h"

float VideoRotateTarget::AddViewAngle(float delta) { return m_angle.Turn(delta); }
int VideoRotateTarget::GetViewRotate() const { return m_view.GetRotate(); }
void VideoRotateTarget::SetViewRotate(int rotate) { m_view.SetRotate(rotate); }
void VideoRotateTarget::RotateView(int degrees) { m_view.RotateView(degrees); }
void VideoRotateTarget::RepaintView() { m_view.update(); }
