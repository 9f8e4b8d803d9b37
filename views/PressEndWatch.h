// The end of a press a widget took, wherever its release goes. A press handed on from a widget
// that then hides, or a widget hidden or left for another page before the release, leaves
// the release with the widget the toolkit routes it to (the one that got the press, else the
// one under the pointer), or with none: the widget that took the press never hears it.
// Armed at the press, the watch hears the program's next release of the last button held and
// tells its owner once that release has been delivered, so a release the owner took itself
// comes first. Nothing is watched while no press is under way. GUI thread only.
#pragma once

#include <QObject>

#include <cstdint>
#include <functional>

class PressEndWatch : public QObject
{
public:
    // ended: runs on the GUI thread after the release that ended an armed press.
    PressEndWatch(QObject *parent, std::function<void()> ended);
    ~PressEndWatch() override;

    // A press began.
    void Arm();
    // The press ended where it began; nothing more to hear.
    void Disarm();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_ended;
    bool m_armed = false;
    // Which press a queued end belongs to: a new press makes an older end stale.
    std::uint64_t m_press = 0;
};
