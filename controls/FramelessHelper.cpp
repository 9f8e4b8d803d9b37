/*
 * Keeps one FramelessTarget per attached widget and feeds it that widget's mouse and hover events
 * through an event filter. The targets point at this helper's switches, so a changed switch
 * reaches them at once; only the band switches also need a pass over the targets, to create or
 * drop the outline. Edge width and title height are shared by all helpers.
 */
#include "FramelessHelper.h"

#include "FramelessTarget.h"

#include <QEvent>
#include <QWidget>

namespace {
// GUI thread only, like the windows they serve.
int edgeWidth = 5;
int titleBandHeight = 30;
}

FramelessHelper::FramelessHelper(QObject *parent)
    : QObject(parent)
{
}

FramelessHelper::~FramelessHelper()
{
    for (auto it = m_targets.begin(); it != m_targets.end(); ++it) {
        // The filter goes first, so events raised while the target restores its widget no longer
        // come here.
        if (it.key())
            it.key()->removeEventFilter(this);
        delete it.value();
    }
    m_targets.clear();
}

void FramelessHelper::AttachWidget(QWidget *widget)
{
    // A second attach is ignored, which keeps one record and one destroyed connection per widget.
    if (!widget || m_targets.contains(widget))
        return;
    m_targets.insert(widget, new FramelessTarget(&m_switches, widget));
    widget->installEventFilter(this);
    // A widget that goes first takes its record with it.
    connect(widget, &QObject::destroyed, this, [this, widget] { delete m_targets.take(widget); });
}

void FramelessHelper::DetachWidget(QWidget *widget)
{
    FramelessTarget *target = m_targets.take(widget);
    if (!target)
        return;
    widget->removeEventFilter(this);
    // Drops the destroyed handler too, otherwise attaching the widget again would leave two of
    // them.
    disconnect(widget, &QObject::destroyed, this, nullptr);
    delete target;
}

void FramelessHelper::SetMoveBand(bool on)
{
    m_switches.moveBand = on;
    for (FramelessTarget *t : std::as_const(m_targets))
        t->UpdateRubberBand();
}

void FramelessHelper::SetResizeBand(bool on)
{
    m_switches.resizeBand = on;
    for (FramelessTarget *t : std::as_const(m_targets))
        t->UpdateRubberBand();
}

void FramelessHelper::SetEdgeWidth(unsigned width)
{
    if (width > 0)
        edgeWidth = int(width);
}

void FramelessHelper::SetTitleBandHeight(unsigned height)
{
    if (height > 0)
        titleBandHeight = int(height);
}

int FramelessHelper::EdgeWidth() { return edgeWidth; }
int FramelessHelper::TitleBandHeight() { return titleBandHeight; }

bool FramelessHelper::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseMove:
    case QEvent::Leave:
    case QEvent::HoverMove:
        if (FramelessTarget *t = m_targets.value(static_cast<QWidget *>(watched))) {
            t->HandleEvent(event);
            // Ends delivery: the attached widget's own handlers do not see these five event types.
            return true;
        }
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}
