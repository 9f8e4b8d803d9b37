#include "QFullScrnLabelLayerTop.h"

#include "QFullScrnLabelLayerBt.h"
#include "ScreenMetrics.h"

#include <QKeyEvent>

QPoint QFullScrnLabelLayerTop::s_lastTouch(65535, 65535);

QFullScrnLabelLayerTop::QFullScrnLabelLayerTop(QWidget *, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host)
    : MarkInputLayer(nullptr, drawLayer, host, true)
{
    setWindowOpacity(0.01);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    setFocusPolicy(Qt::StrongFocus);
}

QFullScrnLabelLayerTop::~QFullScrnLabelLayerTop() = default;

void QFullScrnLabelLayerTop::SetRect(int x, int y, int width, int height)
{
    resize(width, height);
    move(x, y);
}

void QFullScrnLabelLayerTop::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier && m_exit) {
        m_exit();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QFullScrnLabelLayerTop::showEvent(QShowEvent *e)
{
    MarkInputLayer::showEvent(e);
    // Mapping a window does not restack it: the programs opened since it was made would
    // stay above it and keep the pointer. Ctrl+F must reach it too, however it was shown.
    raise();
    activateWindow();
    setFocus();
}
