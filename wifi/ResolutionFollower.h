#pragma once
// The camera link's size list on the bottom bar's resolution stepper: the count from the first
// report after the pages exist, every position report, and the camera's position asked once,
// a second after Start. GUI thread.
#include <functional>
#include <memory>

class FrameRouter;
class OvInterface;
class QTimer;
class ResolutionStepper;

class ResolutionFollower
{
public:
    // ov: the device interface whose camera's place is asked; router: the window's, whose
    // label refresh follows; pagesReady: the window's pages exist; stepper: the video page's
    // stepper as it is now (null for none). ov and router outlive the follower.
    ResolutionFollower(const OvInterface &ov, FrameRouter &router, std::function<bool()> pagesReady,
                       std::function<ResolutionStepper *()> stepper);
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
    FrameRouter &m_router;
    const std::function<bool()> m_pagesReady;
    const std::function<ResolutionStepper *()> m_stepper;
    std::unique_ptr<QTimer> m_timer;
    // The count has reached the bottom bar (once).
    bool m_countShown = false;
};
