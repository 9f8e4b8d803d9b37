#pragma once

#include "IRotateTarget.h"

class LiveViewAngle;
class QVideoShowWidget;

// What the video page's protractor turns: the live view's angle and the page's live view.
class VideoRotateTarget : public IRotateTarget
{
public:
    VideoRotateTarget(LiveViewAngle &angle, QVideoShowWidget &view) : m_angle(angle), m_view(view) {}

    float AddViewAngle(float delta) override;
    int GetViewRotate() const override;
    void SetViewRotate(int rotate) override;
    void RotateView(int degrees) override;
    void RepaintView() override;

private:
    LiveViewAngle &m_angle;
    QVideoShowWidget &m_view;
};
