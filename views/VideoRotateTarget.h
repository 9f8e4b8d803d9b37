#pragma once

#include "IRotateTarget.h"

class QVideoShowWidget;
class VideoHost;

// What the video page's protractor turns: the main window's view angle and the page's live view.
class VideoRotateTarget : public IRotateTarget
{
public:
    VideoRotateTarget(VideoHost &host, QVideoShowWidget &view) : m_host(host), m_view(view) {}

    float AddViewAngle(float delta) override;
    int GetViewRotate() const override;
    void SetViewRotate(int rotate) override;
    void RotateView(int degrees) override;
    void RepaintView() override;

private:
    VideoHost &m_host;
    QVideoShowWidget &m_view;
};
