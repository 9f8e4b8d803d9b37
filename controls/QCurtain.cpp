/*
 * Draws a coloured shade with four edge handles, a close box and a menu box, and resizes or moves
 * it with the mouse. A press stores the grab point, and each move tests that point against the
 * handle rectangles to choose an edge or the whole window, limits the result by the main geometry
 * and applies it. The rectangles are in the curtain's own coordinates and come from its size, so
 * ResetRects has to follow each resize. The menu actions change m_color or restore the start
 * state, and painting reads m_color directly.
 */
#include "QCurtain.h"

#include "GeometryHelpers.h"
#include "LangPackage.h"
#include "QSetOpcity.h"
#include "ScreenMetrics.h"
#include "UiServices.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>

namespace {
constexpr int kDepth = 40;
constexpr int kSpan = 16;
constexpr int kMinSize = kSpan + 2 * kDepth + 10; // 106: the handles never overlap

// A QRect made from two corner points includes both, so Edges(0, 0, 40, 16) is 41 wide and 17
// high.
QRect Edges(int l, int t, int r, int b) { return QRect(QPoint(l, t), QPoint(r, b)); }
}

QCurtain::QCurtain(std::function<QRect()> mainGeometry, QWidget *parent)
    : QWidget(parent)
    , m_mainGeometry(std::move(mainGeometry))
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    resize(GetAvailableRect().size());
    move(0, 0);
    ResetRects();
    m_menu = new QMenu(this);
    m_colorAction = m_menu->addAction(GetLangString(QStringLiteral("STRING_SetWindClr")));
    m_opacityAction = m_menu->addAction(GetLangString(QStringLiteral("STRING_SetOpcity")));
    m_restoreAction = m_menu->addAction(GetLangString(QStringLiteral("STRING_REDO")));
    connect(m_colorAction, &QAction::triggered, this, &QCurtain::setWightColorSlot);
    connect(m_opacityAction, &QAction::triggered, this, &QCurtain::setOpacitySlot);
    connect(m_restoreAction, &QAction::triggered, this, &QCurtain::restoreSlot);
}

// Derives all hit areas from the current size. In a curtain 200 by 200, B is 199, so the left
// handle runs from y = (199 - 16) / 2 = 91 to (199 + 16) / 2 = 107 and from x = 0 to 40.
void QCurtain::ResetRects()
{
    const QRect r = rect();
    const int L = r.left(), T = r.top(), R = r.right(), B = r.bottom();
    m_leftRect = Edges(L, (T + B - kSpan) / 2, L + kDepth, (T + B + kSpan) / 2);
    m_topRect = Edges((L + R - kSpan) / 2, T, (L + R + kSpan) / 2, T + kDepth);
    m_rightRect = Edges(R - kDepth, (T + B - kSpan) / 2, R, (T + B + kSpan) / 2);
    m_bottomRect = Edges((L + R - kSpan) / 2, B - kDepth, (L + R + kSpan) / 2, B);
    // Shares its border pixels with the inner ends of the handles; mouseMoveEvent tests the
    // handles first, so those pixels resize rather than move.
    m_centreRect = Edges(m_leftRect.right(), m_topRect.bottom(), m_rightRect.left(), m_bottomRect.top());
    m_closeRect = Edges(R - 22, B - 22, R - 2, B - 2);
    m_configRect = Edges(R - 44, B - 22, R - 24, B - 2);
}

// Runs on each paint, so the captions follow a language change from the next repaint on.
void QCurtain::RetranslateMenu()
{
    m_colorAction->setText(GetLangString(QStringLiteral("STRING_SetWindClr")));
    m_opacityAction->setText(GetLangString(QStringLiteral("STRING_SetOpcity")));
    m_restoreAction->setText(GetLangString(QStringLiteral("STRING_REDO")));
}

void QCurtain::paintEvent(QPaintEvent *)
{
    RetranslateMenu();
    QPainter painter(this);
    painter.fillRect(rect(), m_color);
    for (const QRect &h : {m_leftRect, m_topRect, m_rightRect, m_bottomRect})
        painter.fillRect(h, QColor(255, 0, 0, 255));
    painter.drawPixmap(m_configRect, QPixmap(QStringLiteral(":/res/img/resource/static/config.png")));
    painter.drawPixmap(m_closeRect, QPixmap(QStringLiteral(":/res/img/resource/static/close.png")));
}

void QCurtain::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    // Kept in widget coordinates: the whole drag is measured against this point, and it also
    // decides which part is being dragged.
    m_grabPos = event->position().toPoint();
    if (m_closeRect.contains(m_grabPos))
        hide();
    if (m_configRect.contains(m_grabPos)) {
        const QSize ms = m_menu->sizeHint();
        const QPoint p = ClampPopupPos(QCursor::pos(), ms, geometry());
        m_menu->move(p.x() - ms.width() / 2, p.y());
        m_menu->show();
    }
}

void QCurtain::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void QCurtain::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    QRect g = geometry();
    // Without a callback the curtain's present geometry is the limit.
    const QRect M = m_mainGeometry ? m_mainGeometry() : g;
    const QPoint p = event->position().toPoint();
    // The left and top edges carry the widget's origin with them, so the pointer returns to the
    // same local position after each step and m_grabPos can stay. With left at 100, a grab at x =
    // 10 and the pointer at 30, left becomes 120 and the pointer is at 10 again.
    if (m_leftRect.contains(m_grabPos)) {
        int left = g.left() + p.x() - m_grabPos.x();
        int width = g.right() - left + 1;
        if (left < M.left()) {
            left = M.left();
            width = g.right() - left + 1;
            m_grabPos.setX(M.left());
        }
        // The right edge is held still at the smallest width. A grab x of 1 lies inside the left
        // handle, so the following moves still take this branch.
        if (width < kMinSize) {
            width = kMinSize;
            m_grabPos.setX(1);
            left = g.right() - kMinSize + 1;
        }
        g = QRect(left, g.top(), width, g.height());
    } else if (m_topRect.contains(m_grabPos)) {
        int top = g.top() + p.y() - m_grabPos.y();
        int height = g.bottom() - top + 1;
        if (top < M.top()) {
            top = M.top();
            height = g.bottom() - top + 1;
            m_grabPos.setY(M.top());
        }
        if (height < kMinSize) {
            height = kMinSize;
            m_grabPos.setY(1);
            top = g.bottom() - kMinSize + 1;
        }
        g = QRect(g.left(), top, g.width(), height);
    } else if (m_rightRect.contains(m_grabPos)) {
        int width = g.width() + p.x() - m_grabPos.x();
        // The origin stays put here, so the grab point must follow the pointer, or each event
        // would add the whole distance again. From width 500 and a grab at 490, a move to 495
        // gives 505, and a further one to 498 adds only 3.
        m_grabPos.setX(p.x());
        if (width < kMinSize) {
            width = kMinSize;
            // The last column of the smallest curtain, which lies inside the right handle, so the
            // drag can go on from there.
            m_grabPos.setX(kMinSize - 1);
        }
        if (width > M.right() - g.left()) {
            // Both edges are inclusive, hence the 1: with M.right() at 999 and left at 100 the
            // width is 900, and its last column is 999.
            width = M.right() - g.left() + 1;
            m_grabPos.setX(M.right() - g.left());
        }
        g = QRect(g.left(), g.top(), width, g.height());
    } else if (m_bottomRect.contains(m_grabPos)) {
        int height = g.height() + p.y() - m_grabPos.y();
        m_grabPos.setY(p.y());
        if (height < kMinSize) {
            height = kMinSize;
            m_grabPos.setY(kMinSize - 1);
        }
        if (height > M.bottom() - g.top()) {
            height = M.bottom() - g.top() + 1;
            m_grabPos.setY(M.bottom() - g.top());
        }
        g = QRect(g.left(), g.top(), g.width(), height);
    } else if (m_centreRect.contains(m_grabPos)) {
        // The whole curtain moves with its size unchanged, and as its origin follows the pointer,
        // the grab point needs no update.
        int left = std::max(g.left() + p.x() - m_grabPos.x(), M.left());
        int top = std::max(g.top() + p.y() - m_grabPos.y(), M.top());
        if (g.width() + left > M.right())
            left = M.right() - g.width();
        if (g.height() + top > M.bottom())
            top = M.bottom() - g.height();
        g = QRect(left, top, g.width(), g.height());
    }
    // A grab outside the handles and the centre, such as on the close or config box, leaves g
    // unchanged. ResetRects reads the widget's new size, so it must come second.
    setGeometry(g);
    ResetRects();
}

void QCurtain::setWightColorSlot()
{
    const QColor chosen = UiServices::instance().getColor(m_color, this, QString(), {});
    if (!chosen.isValid())
        return; // cancelled: nothing changes
    // The alpha is set to 255, so picking a colour also undoes an opacity chosen earlier.
    m_color = QColor(chosen.red(), chosen.green(), chosen.blue(), 255);
    update();
}

void QCurtain::setOpacitySlot()
{
    // Built once and reused. The callback reads m_color when it is called, so the pop-up can get
    // the present colour rather than the one at creation.
    if (!m_opacityPopup) {
        m_opacityPopup = new QSetOpcity([this] { return std::optional<QColor>(m_color); }, this);
        connect(m_opacityPopup, &QSetOpcity::opcityChanged, this, &QCurtain::setChangeOpcity);
    }
    const QRect g = geometry();
    const int pw = m_opacityPopup->width();
    const int ph = m_opacityPopup->height();
    // Centred in the curtain's own coordinates, as the pop-up is its child. One wider than the
    // curtain gives a negative x and is put at the left edge.
    int x = g.width() / 2 - pw / 2;
    int y = g.height() / 2 - ph / 2;
    if (x < 0 || x > g.right() - pw)
        x = 0;
    if (y < 0 || y > g.bottom() - ph)
        y = 0;
    m_opacityPopup->move(x, y);
    m_opacityPopup->show();
}

void QCurtain::setChangeOpcity(int val)
{
    // Turns a percentage into an alpha and drops the fraction: 50 gives 127.5, stored as 127, and
    // 100 gives 255. The range of val is not checked here, so callers must keep it within 0 to
    // 100.
    m_color.setAlpha(int(val / 100.0 * 255.0));
    update();
}

void QCurtain::restoreSlot()
{
    // Colour and opacity go back to opaque black together. Without a geometry callback the curtain
    // keeps its place and size.
    m_color = QColor(0, 0, 0, 255);
    if (m_mainGeometry)
        setGeometry(m_mainGeometry());
    ResetRects();
    update();
}
