/*
 * Hands the newest frame from camera threads to the view: Offer stores it under the lock and asks
 * for one repaint, and Take collects it together with the flags gathered since the last take. The
 * view must call RepaintTaken before Take; in the other order, a frame offered between the two
 * would neither be taken nor raise a new request.
 */
#include "FrameSlot.h"

#include <utility>

FrameSlot::FrameSlot(EmptyFrames empty, QObject *parent)
    : QObject(parent)
    , m_emptyFrames(empty)
{
}

void FrameSlot::Offer(const QImage &image, bool refit)
{
    const bool reported = image.isNull() && m_emptyFrames == EmptyFrames::Reported;
    {
        // The lock ends before the signal goes out, so a directly connected receiver can call Take
        // without deadlock.
        std::lock_guard lock(m_lock);
        if (reported) {
            m_empty = true;
        } else {
            m_newest = image;
            m_fresh = true;
            // Kept until taken: a refit asked for by a dropped frame still reaches the view.
            m_refit = m_refit || refit;
        }
    }
    if (!reported)
        m_count.fetch_add(1);
    AskRepaint();
}

void FrameSlot::AskRepaint()
{
    if (!m_repaintPending.exchange(true))
        emit FrameReady();
}

FrameSlot::Taken FrameSlot::Take()
{
    std::lock_guard lock(m_lock);
    Taken taken;
    taken.fresh = m_fresh;
    // Without a fresh frame the image stays null, so callers test fresh first.
    if (m_fresh)
        taken.image = m_newest;
    taken.refit = std::exchange(m_refit, false);
    taken.empty = std::exchange(m_empty, false);
    m_fresh = false;
    return taken;
}

QImage FrameSlot::Newest() const
{
    std::lock_guard lock(m_lock);
    return m_newest;
}

void FrameSlot::SetName(const QString &name)
{
    std::lock_guard lock(m_lock);
    m_prevName = std::exchange(m_name, name);
}

QString FrameSlot::Name() const
{
    std::lock_guard lock(m_lock);
    return m_name;
}

QString FrameSlot::PrevName() const
{
    std::lock_guard lock(m_lock);
    return m_prevName;
}

bool FrameSlot::TakePrevName(const QString &name)
{
    std::lock_guard lock(m_lock);
    // An empty name never matches. Test and clear share one lock, so two callers cannot both get
    // true.
    if (m_prevName.isEmpty() || m_prevName != name)
        return false;
    m_prevName.clear();
    return true;
}
