#pragma once

// What the protractor turns: the main window's view angle and the video
// page's live view. The main window implements it; tests use a fake.
class IRotateTarget
{
public:
    virtual ~IRotateTarget() = default;
    // Adds delta to the main window's view angle, normalises it and returns it.
    virtual float AddViewAngle(float delta) = 0;
    virtual int GetViewRotate() const = 0;
    virtual void SetViewRotate(int rotate) = 0;
    // Turns the live view to whole degrees; the view reports back through SetAngle.
    virtual void RotateView(int degrees) = 0;
    virtual void RepaintView() = 0;
};
