#include "QLinesStyleWidget.h"

#include "ScreenMetrics.h"
#include "SkinPainter.h"

#include <QMouseEvent>
#include <QPainter>

namespace {
// The values in the order the rows are tested, and the row (from the top) of each.
constexpr int kValues[5] = {1, 2, 3, 4, 5};
}

QLinesStyleWidget::QLinesStyleWidget(std::function<std::optional<int>()> current, QWidget *parent)
    : QWidget(parent)
    , m_current(std::move(current))
{
    const double s = GetScaleFactor();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    const QString dir = QStringLiteral(":res/UI/resource/UI/image/");
    m_itemsPic = LoadPixmap(dir + QStringLiteral("LineStyleDlg.png"));
    m_hoverPic = LoadPixmap(dir + QStringLiteral("lineMouseOver.png"));
    m_downPic = LoadPixmap(dir + QStringLiteral("LineMouseDown.png"));
    m_signPic = LoadPixmap(dir + QStringLiteral("SelectedSign.png"));
    const int side = int(180 * s + 10);
    resize(side, side);
    m_frameRect = QRect(0, 0, side, side);
    // Rows from the top hold these values.
    const int topDown[5] = {4, 2, 3, 5, 1};
    const int ys[5] = {5, int(36 * s + 5), int(72 * s + 5), int(108 * s + 5), int(146 * s + 5)};
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 5; ++k)
            if (kValues[k] == topDown[row])
                m_itemRects[k] = QRect(5, ys[row], int(180 * s), int(36 * s));
    setMouseTracking(true);
}

QLinesStyleWidget::~QLinesStyleWidget() = default;

QRect QLinesStyleWidget::GetItemRect(int item) const
{
    for (int k = 0; k < 5; ++k)
        if (kValues[k] == item)
            return m_itemRects[k];
    return QRect(0, 0, 0, 0);
}

int QLinesStyleWidget::ItemAt(QPoint p) const
{
    for (int k = 0; k < 5; ++k)
        if (m_itemRects[k].contains(p))
            return kValues[k];
    return 0;
}

void QLinesStyleWidget::mousePressEvent(QMouseEvent *event)
{
    const int c = ItemAt(event->position().toPoint());
    if (c != 0 && c != m_curItem) {
        m_curItem = c;
        update();
        emit LineStyleChanged(LineStyleType(c));
    }
}

void QLinesStyleWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int c = ItemAt(event->position().toPoint());
    if (c != 0 && c != m_hoverItem) {
        update();
        m_hoverItem = c;
    }
}

void QLinesStyleWidget::leaveEvent(QEvent *event)
{
    m_hoverItem = 0;
    hide();
    QWidget::leaveEvent(event);
}

void QLinesStyleWidget::showEvent(QShowEvent *event)
{
    const std::optional<int> v = m_current ? m_current() : std::nullopt;
    m_curItem = v.value_or(2);
    repaint();
    QWidget::showEvent(event);
}

void QLinesStyleWidget::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    DrawBarFrame(&painter, m_frameRect);
    if (m_hoverPic)
        painter.drawPixmap(GetItemRect(m_hoverItem), *m_hoverPic);
    const QRect r = GetItemRect(m_curItem);
    if (m_downPic)
        painter.drawPixmap(r, *m_downPic);
    if (m_itemsPic)
        painter.drawPixmap(QRect(3, 5, m_frameRect.width() - 6, m_frameRect.height() - 10), *m_itemsPic);
    if (m_signPic && m_curItem != 0)
        painter.drawPixmap(QRect(int(r.left() + 14 * s / 2), int(r.top() + (r.height() - 24 * s) / 2), int(26 * s),
                                 int(24 * s)),
                           *m_signPic);
}
