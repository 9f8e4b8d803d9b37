/*
 * Shows one decoded picture, zoomed and shifted, inside a rectangle the size of the primary
 * screen. The input handlers change neither zoom nor offset: they note one pending action and ask
 * for a repaint, and paintEvent() applies it, limits the result and draws. A later action replaces
 * one that is not yet painted. Loading clears the old picture at once and fills in the new one
 * from a callback.
 */
#include "qimagePrintWidget.h"

#include "PictureDecoder.h"
#include "BrowserLog.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWheelEvent>

namespace {
enum Pending { None = 0, ZoomOut = 1, ZoomIn = 2, Move = 7 };
}

qimagePrintWidget::qimagePrintWidget(QWidget *parent)
    : QWidget(parent)
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QSize desk = screen ? screen->geometry().size() : QSize(1024, 768);
    m_view = QRect(0, 0, desk.width(), desk.height());
    resize(m_view.size());
    move(0, 0);
}

qimagePrintWidget::~qimagePrintWidget()
{
    // Otherwise a widget destroyed in mid-drag would leave its hand cursor on the whole
    // application.
    endDrag();
}

void qimagePrintWidget::loadImage(const QString &path, std::function<void()> read)
{
    m_zoom = 1.0f;
    m_pending = None;
    m_path = path;
    m_picture = QImage();
    // With a size of 0 by 0, paints before the result arrives draw only the frame.
    m_naturalWidth = 0;
    m_naturalHeight = 0;
    m_waitCursor.Begin();
    m_loader.load(path, PictureDecoder::Options(), [this, path, read](PictureDecoder::Result decoded) {
        m_waitCursor.End();
        m_picture = std::move(decoded.image);
        if (!decoded.ok())
            qCWarning(lcBrowser, "zoom viewer: cannot load %s: %s", qPrintable(path), qPrintable(decoded.why));
        // The sizes are set before `read` runs, so it can already ask for naturalSize().
        m_naturalWidth = m_picture.width();
        m_naturalHeight = m_picture.height();
        update();
        if (read)
            read();
    });
}

void qimagePrintWidget::onUpClicked() { m_step = QPoint(0, -20); m_pending = Move; update(); }
void qimagePrintWidget::onDownClicked() { m_step = QPoint(0, 20); m_pending = Move; update(); }
void qimagePrintWidget::OnLiftClicked() { m_step = QPoint(-20, 0); m_pending = Move; update(); }
void qimagePrintWidget::OnRightClicked() { m_step = QPoint(20, 0); m_pending = Move; update(); }
void qimagePrintWidget::onLittleClicked() { m_pending = ZoomOut; update(); }
void qimagePrintWidget::onBigClicked() { m_pending = ZoomIn; update(); }

void qimagePrintWidget::wheelEvent(QWheelEvent *event)
{
    m_pending = event->angleDelta().y() <= 0 ? ZoomOut : ZoomIn;
    update();
    event->accept();
}

void qimagePrintWidget::paintEvent(QPaintEvent *)
{
    if (m_pending == ZoomOut) {
        // Each step is 10 % of the current zoom, with a snap at both ends: from 1.0 the sixteenth
        // step in gives about 4.59, which is over 4.5 and becomes 5.0.
        m_zoom = float(m_zoom - m_zoom * 0.1);
        if (m_zoom < 0.018)
            m_zoom = 0.01f;
    } else if (m_pending == ZoomIn) {
        m_zoom = float(m_zoom + m_zoom * 0.1);
        if (m_zoom > 4.5)
            m_zoom = 5.0f;
    }
    const int sw = int(m_naturalWidth * m_zoom);
    const int sh = int(m_naturalHeight * m_zoom);
    if (m_pending == Move)
        m_offset += m_step;
    m_pending = None;

    const int vw = m_view.width(), vh = m_view.height();
    // With a view 1000 wide and a scaled picture 400 wide the limit is 500 + 200 - 10 = 690: the
    // left edge then lies at 990 and 10 pixels remain visible.
    if (qAbs(m_offset.x()) >= vw / 2 + sw / 2 - 10)
        m_offset.setX(m_offset.x() > 0 ? vw / 2 + sw / 2 - 10 : -(vw / 2) - sw / 2 + 10);
    if (qAbs(m_offset.y()) >= vh / 2 + sh / 2 - 10)
        m_offset.setY(m_offset.y() > 0 ? vh / 2 + sh / 2 - 10 : -(vh / 2) - sh / 2 + 10);

    // dx, dy is where the picture starts in the view; sx, sy is what is cut off at its left and
    // top. View 1000, scaled width 2000, offset 100: dx = 0, sx = 400, w = 1000.
    const int dx = qMax(0, vw / 2 + m_offset.x() - sw / 2);
    const int dy = qMax(0, vh / 2 + m_offset.y() - sh / 2);
    const int sx = qMax(0, sw / 2 - vw / 2 - m_offset.x());
    const int sy = qMax(0, sh / 2 - vh / 2 - m_offset.y());
    const int w = qMin(qMin(vw, sw - sx), vw - dx);
    const int h = qMin(qMin(vh, sh - sy), vh - dy);

    QPainter p(this);
    p.drawRect(m_view.x() - 1, m_view.y() - 1, vw + 1, vh + 1);
    // Cleared first, so drawnTarget() is empty after a paint that shows no picture.
    m_drawnTarget = QRect();
    if (m_picture.isNull() || w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    // The part of the picture that the scaled copy would show there, drawn straight from
    // the decoded picture: no scaled copy of up to 25 times its size.
    const double kx = double(m_naturalWidth) / sw, ky = double(m_naturalHeight) / sh;
    const QRectF source(sx * kx, sy * ky, w * kx, h * ky);
    m_drawnTarget = QRect(m_view.x() + dx, m_view.y() + dy, w, h);
    p.drawImage(QRectF(m_drawnTarget), m_picture, source);
}

void qimagePrintWidget::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton || !m_view.contains(event->position().toPoint()) || m_dragging)
        return;
    m_dragging = true;
    // Override cursors form a stack, so each one set needs exactly one restore; m_dragging keeps
    // the two in pairs.
    QGuiApplication::setOverrideCursor(QCursor(Qt::OpenHandCursor));
    m_lastPoint = event->position().toPoint();
}

void qimagePrintWidget::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint pos = event->position().toPoint();
    m_step = pos - m_lastPoint;
    m_lastPoint = pos;
    m_pending = Move;
    update();
}

void qimagePrintWidget::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        endDrag();
}

void qimagePrintWidget::hideEvent(QHideEvent *)
{
    // A drag cut short by hiding still gives the cursor back.
    endDrag();
}

void qimagePrintWidget::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Shown while its picture is still decoded: the busy cursor under a pointer at rest.
    if (m_waitCursor.Waiting())
        m_waitCursor.Refresh();
}

void qimagePrintWidget::endDrag()
{
    if (!m_dragging)
        return;
    m_dragging = false;
    QGuiApplication::restoreOverrideCursor();
}
