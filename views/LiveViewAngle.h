#pragma once
// The live view's angle in degrees, and its one owner: the rules it is kept by live here. The
// main window keeps it among its frame values; the video page, its live view and the protractor
// change it through this object (and the window's start, for a camera mounted upright), and the
// window, the router and the comparison page read it.
// Threads: changed on the GUI thread only; read on any thread (captures on camera threads).
#include <atomic>

class LiveViewAngle
{
public:
    // Any thread.
    float Degrees() const { return m_degrees.load(); }
    // Truncated toward zero, as captures and the view take it.
    int Whole() const { return int(Degrees()); }

    // GUI thread. Stored (in whole degrees where the program keeps them so), then brought back
    // toward [-360, 360] by one step: 450 becomes 90, -450 becomes -90, but 810 only 450.
    void Set(float degrees);
    // Set(Degrees() + delta); answers the angle now kept.
    float Turn(float delta);

private:
    std::atomic<float> m_degrees{0};
};
