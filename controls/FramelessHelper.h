#pragma once
// Drag and resize for windows without a system frame: a press in the title band moves the
// window, a press on an edge resizes it, optionally through a rubber-band outline.
#include <QHash>
#include <QObject>

#include <memory>

class FramelessTarget;
class QWidget;

struct FramelessSwitches
{
    bool dragMove = true;
    bool edgeResize = true;
    bool resizeBand = false;
    bool moveBand = false;
};

class FramelessHelper : public QObject
{
    Q_OBJECT
public:
    explicit FramelessHelper(QObject *parent = nullptr);
    ~FramelessHelper() override;

    void AttachWidget(QWidget *widget);
    void DetachWidget(QWidget *widget);

    void SetDragMove(bool on) { m_switches.dragMove = on; }
    void SetEdgeResize(bool on) { m_switches.edgeResize = on; }
    void SetMoveBand(bool on);
    void SetResizeBand(bool on);
    bool IsDragMove() const { return m_switches.dragMove; }
    bool IsEdgeResize() const { return m_switches.edgeResize; }
    bool IsMoveBand() const { return m_switches.moveBand; }
    bool IsResizeBand() const { return m_switches.resizeBand; }

    // Shared by every helper; 0 is ignored.
    static void SetEdgeWidth(unsigned width);
    static void SetTitleBandHeight(unsigned height);
    static int EdgeWidth();
    static int TitleBandHeight();

    FramelessTarget *Target(QWidget *widget) const { return m_targets.value(widget); }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    FramelessSwitches m_switches;
    QHash<QWidget *, FramelessTarget *> m_targets;
};
