#include "QFullSrnMark.h"

#include "Compositor.h"
#include "IMarkHost.h"
#include "MarkCursors.h"
#include "QMarkItem.h"
#include "ScreenMetrics.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>

namespace {
QFullSrnMark *g_screenMark = nullptr;
}

QFullSrnMark *QFullSrnMark::Instance()
{
    return g_screenMark;
}

QFullSrnMark::QFullSrnMark(QWidget *, IMarkHost *host)
    : QWidget(nullptr), m_host(host), m_drawLayer(nullptr, host), m_inputLayer(nullptr, &m_drawLayer, host)
{
    g_screenMark = this;
    m_inputLayer.SetExitHandler([this] { ExitMark(); });
    if (!Compositor::IsRunning()) {
        // Translucent windows would hide the desktop: the input layer paints it and the marks.
        m_desktopUnder = true;
        m_drawLayer.Core().SetPaintTarget(&m_inputLayer);
        m_inputLayer.SetDesktopUnder(true);
    }
    setAttribute(Qt::WA_TranslucentBackground);
    // The window itself paints nothing and must not catch clicks meant for other programs.
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowTransparentForInput);
    const QRect r = GetAvailableRect();
    resize(r.size());
    move(0, 0);
    show();
}

QFullSrnMark::~QFullSrnMark()
{
    if (g_screenMark == this)
        g_screenMark = nullptr;
}

void QFullSrnMark::ExitMark()
{
    hide();
    m_host->ShowMainMaximized();
}

void QFullSrnMark::keyPressEvent(QKeyEvent *e)
{
    if (e->key() == Qt::Key_F && e->modifiers() == Qt::ControlModifier) {
        ExitMark();
        return;
    }
    QWidget::keyPressEvent(e);
}

void QFullSrnMark::closeEvent(QCloseEvent *e)
{
    ExitMark();
    e->ignore();
}

void QFullSrnMark::showEvent(QShowEvent *e)
{
    const QRect r = GetAvailableRect();
    m_inputLayer.SetRect(0, 0, r.width(), r.height());
    m_drawLayer.SetRect(0, 0, r.width(), r.height());
    SetLayersVisible(true, true);
    m_inputLayer.raise();
    m_inputLayer.activateWindow();
    m_inputLayer.setFocus();
    m_host->KeepToolbarsOnTop(QPoint(0, 0));
    QWidget::showEvent(e);
}

void QFullSrnMark::SetLayersVisible(bool drawing, bool input)
{
    if (m_desktopUnder) {
        m_drawLayer.hide();
        m_inputLayer.setVisible(drawing && input);
        return;
    }
    m_drawLayer.setVisible(drawing);
    m_inputLayer.setVisible(input);
}

void QFullSrnMark::hideEvent(QHideEvent *e)
{
    m_inputLayer.hide();
    m_drawLayer.hide();
    QWidget::hideEvent(e);
}

void QFullSrnMark::HandleToolBarId(int nBtnID)
{
    const int view = m_host->CurViewType();
    if (view == 0 || view == 3)
        return; // the video and comparison pages serve the toolbar themselves
    auto finishAndType = [this](int type, const QCursor &cursor, int tool = 0) {
        m_drawLayer.FinishTextEdit();
        if (tool)
            m_host->SetCurToolType(tool);
        m_drawLayer.SetMarkType(type);
        m_inputLayer.setCursor(cursor);
    };
    switch (nBtnID) {
    case 122:
    case 123:
    case 124:
        finishAndType(m_host->GetToolMarkType(m_host->GetCurToolType()), PenCursor(QPoint(-5, 3)));
        break;
    case 125:
        finishAndType(QMarkItem::Stroke, QCursor(Qt::CrossCursor), 4);
        break;
    case 126:
        finishAndType(QMarkItem::Eraser, EraserCursor(6 * m_host->GetToolPen(6).width()), 6);
        break;
    case 127:
        m_drawLayer.FinishTextEdit();
        m_host->SetCurToolType(5);
        m_inputLayer.setCursor(Qt::CrossCursor);
        break;
    case 128:
        m_host->SetCurToolType(7);
        m_drawLayer.SetMarkType(QMarkItem::Text);
        m_inputLayer.setCursor(Qt::IBeamCursor);
        break;
    case 134:
        m_drawLayer.ClearMarks();
        m_host->UpdateScreenMarkLayersByTool();
        break;
    case 135:
        m_drawLayer.onUndo();
        break;
    case 136:
        m_drawLayer.onRedo();
        break;
    case 137:
        m_host->ToggleZoomViewer();
        break;
    case 138:
        m_host->CaptureDesktop();
        break;
    case 201:
        finishAndType(QMarkItem::Ellipse, QCursor(Qt::CrossCursor));
        break;
    case 202:
        finishAndType(QMarkItem::Rectangle, QCursor(Qt::CrossCursor));
        break;
    case 203:
        finishAndType(QMarkItem::Triangle, QCursor(Qt::CrossCursor));
        break;
    case 204:
        finishAndType(QMarkItem::Star, QCursor(Qt::CrossCursor));
        break;
    case 205:
        finishAndType(QMarkItem::Highlight, QCursor(Qt::CrossCursor));
        break;
    default:
        break;
    }
}
