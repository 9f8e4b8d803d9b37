/*
 * Passes size-list reports to a stepper that is looked up afresh on every call, since it may be
 * absent or replaced. Reports and the delayed position query end in a label refresh request to the
 * router.
 */
#include "ResolutionFollower.h"

#include "FrameRouter.h"
#include "OvInterface.h"
#include "ResolutionStepper.h"

#include <QTimer>

ResolutionFollower::ResolutionFollower(const OvInterface &ov, FrameRouter &router, std::function<bool()> pagesReady,
                                       std::function<ResolutionStepper *()> stepper)
    : m_ov(ov)
    , m_router(router)
    , m_pagesReady(std::move(pagesReady))
    , m_stepper(std::move(stepper))
{
}

ResolutionFollower::~ResolutionFollower() = default;

void ResolutionFollower::Start()
{
    m_timer = std::make_unique<QTimer>();
    // The timer is also the context object, so the connection ends with it and cannot outlive this
    // follower.
    QObject::connect(m_timer.get(), &QTimer::timeout, m_timer.get(), [this] { PositionDue(); });
    m_timer->start(1000);
}

void ResolutionFollower::CountReported(int count)
{
    // The first report after the pages exist sets the count; a later fetch changes nothing.
    if (!m_pagesReady() || m_countShown)
        return;
    ResolutionStepper *stepper = m_stepper();
    // Leaves m_countShown unset, so a later report can still deliver the count.
    if (!stepper)
        return;
    stepper->SetResolutionCount(count);
    m_countShown = true;
    m_router.LabelNeedsRefresh();
}

void ResolutionFollower::IndexReported(int index)
{
    if (ResolutionStepper *stepper = m_stepper())
        stepper->SetCurIndex(index);
    m_router.LabelNeedsRefresh();
}

void ResolutionFollower::PositionDue()
{
    // The timer repeats; stopping it here makes the query happen once per Start.
    if (m_timer)
        m_timer->stop();
    const int position = m_ov.GetResolutionPosition();
    if (ResolutionStepper *stepper = m_stepper())
        stepper->SetCurIndex(position);
    m_router.LabelNeedsRefresh(); // a stepper set to an unknown place is raised by the next frame
}
