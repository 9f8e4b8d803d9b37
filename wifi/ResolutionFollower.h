#pragma once
// The camera link's size list on the bottom bar's resolution stepper: the count from the first
// report after the pages exist, every position report, and the camera's position asked once,
// a second after Start. GUI thread.
#include <memory>

class OvInterface;
class QTimer;
class WindowPort;

class ResolutionFollower
{
public:
    // ov: the device interface whose camera's place is asked; port: the window, its router,
    // its pages and its video page's stepper as they are now. Both outlive the follower.
    ResolutionFollower(const OvInterface &ov, WindowPort &port);
    ~ResolutionFollower();

    void Start();
    // Null until Start.
    QTimer *Timer() const { return m_timer.get(); }
    void CountReported(int count);
    void IndexReported(int index);
    // The second after Start has passed: the camera's place in its list.
    void PositionDue();

private:
    const OvInterface &m_ov;
    WindowPort &m_port;
    std::unique_ptr<QTimer> m_timer;
    // The count has reached the bottom bar (once).
    bool m_countShown = false;
};
