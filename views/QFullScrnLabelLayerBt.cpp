#include "QFullScrnLabelLayerBt.h"

#include "BuildTraits.h"
#include "ScreenMetrics.h"

#include <QMouseEvent>

QFullScrnLabelLayerBt::QFullScrnLabelLayerBt(QWidget *, IMarkHost *host)
    : MarkDrawLayer(nullptr, BuildTraits::current().screenMarks, host, nullptr, nullptr)
{
    setAttribute(Qt::WA_TranslucentBackground);
    // Clicks go through to the programs below; the input layer takes the pointer.
    // It is no window manager's window: a managed one sits in a frame, which takes the clicks
    // the layer lets through, and a focused one filling the screen goes above every other.
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint
                   | Qt::WindowTransparentForInput | Qt::X11BypassWindowManagerHint);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
}

QFullScrnLabelLayerBt::~QFullScrnLabelLayerBt() = default;

void QFullScrnLabelLayerBt::SetRect(int x, int y, int width, int height)
{
    resize(width, height);
    move(x, y);
}

void QFullScrnLabelLayerBt::OnPress(QMouseEvent *e)
{
    m_core.OnPress(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::OnMove(QMouseEvent *e)
{
    m_core.OnMove(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::OnRelease(QMouseEvent *e)
{
    m_core.OnRelease(e->position().toPoint());
    e->accept();
}

void QFullScrnLabelLayerBt::showEvent(QShowEvent *event)
{
    // Over the windows opened since it was made (mapping alone does not restack); the screen
    // annotation window then puts it back under the toolbars.
    raise();
    MarkDrawLayer::showEvent(event);
}
