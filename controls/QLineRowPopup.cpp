/*
 * Lets the user pick one of five values from stacked rows, using a table of values, order and
 * picture given by the subclass. The constructor ties each value to a row rectangle, and ItemAt
 * and GetItemRect translate between points, values and rectangles. Each show asks the callback for
 * the current value; a press on another row stores it and hands it to ReportChoice. Painting
 * stacks the highlights, the picture of the choices and the check sign, in that order.
 */
#include "QLineRowPopup.h"

#include "BuildTraits.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QMouseEvent>
#include <QPainter>

QLineRowPopup::QLineRowPopup(const Rows &rows, std::function<std::optional<int>()> current, QWidget *parent)
    : QWidget(parent)
    , m_values(rows.values)
    , m_defaultItem(rows.defaultItem)
    , m_current(std::move(current))
    , m_curItem(rows.initialItem)
{
    const double s = GetScaleFactor();
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    const QString dir = QStringLiteral(":res/UI/resource/UI/image/");
    m_itemsPic = LoadPixmap(dir + rows.picture);
    m_hoverPic = LoadPixmap(dir + QStringLiteral("lineMouseOver.png"));
    m_downPic = LoadPixmap(dir + QStringLiteral("LineMouseDown.png"));
    m_signPic = LoadPixmap(dir + QStringLiteral("SelectedSign.png"));
    const int side = int(180 * s + 10);
    resize(side, side);
    m_frameRect = QRect(0, 0, side, side);
    // Row tops with the margin of 5: at scale 1 they are 5, 41, 77 and 113, and a fifthRowTop of
    // 144 puts the last at 149.
    const int ys[5] = {5, int(36 * s + 5), int(72 * s + 5), int(108 * s + 5), int(rows.fifthRowTop * s + 5)};
    for (int row = 0; row < 5; ++row)
        for (int k = 0; k < 5; ++k)
            if (m_values[k] == rows.topDown[row])
                m_itemRects[k] = QRect(5, ys[row], int(180 * s), int(36 * s));
    setMouseTracking(true);
    new WindowShape(this);
}

QLineRowPopup::~QLineRowPopup() = default;

QRect QLineRowPopup::GetItemRect(int item) const
{
    for (int k = 0; k < 5; ++k)
        if (m_values[k] == item)
            return m_itemRects[k];
    return QRect(0, 0, 0, 0);
}

// Returns 0 where there is no row, so 0 cannot serve as a value in the table.
int QLineRowPopup::ItemAt(QPoint p) const
{
    for (int k = 0; k < 5; ++k)
        if (m_itemRects[k].contains(p))
            return m_values[k];
    return 0;
}

void QLineRowPopup::mousePressEvent(QMouseEvent *event)
{
    const int c = ItemAt(event->position().toPoint());
    // A press on the current row reports nothing. The new value is stored before ReportChoice, so
    // a listener that calls GetCurItem sees it.
    if (c != 0 && c != m_curItem) {
        m_curItem = c;
        update();
        ReportChoice(c);
    }
}

void QLineRowPopup::mouseMoveEvent(QMouseEvent *event)
{
    const int c = ItemAt(event->position().toPoint());
    if (c != 0 && c != m_hoverItem) {
        // update() only schedules a paint, so the hover value set on the next line is the one
        // drawn.
        update();
        m_hoverItem = c;
    }
}

void QLineRowPopup::leaveEvent(QEvent *event)
{
    // Must come before the repaint below, which paints at once and would still show the highlight.
    m_hoverItem = 0;
    if (BuildTraits::current().linePopupClosesOnLeave)
        hide();
    else
        repaint(); // the highlight goes, the pop-up stays until the palette closes it
    QWidget::leaveEvent(event);
}

void QLineRowPopup::showEvent(QShowEvent *event)
{
    const std::optional<int> v = m_current ? m_current() : std::nullopt;
    // Drops the value of the last showing. Without a callback or a current tool the table's
    // default applies, such as 5 for the line width.
    m_curItem = v.value_or(m_defaultItem);
    repaint();
    QWidget::showEvent(event);
}

void QLineRowPopup::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    DrawBarFrame(&painter, m_frameRect);
    if (m_hoverPic)
        painter.drawPixmap(GetItemRect(m_hoverItem), *m_hoverPic);
    const QRect r = GetItemRect(m_curItem);
    if (m_downPic)
        painter.drawPixmap(r, *m_downPic);
    // Lies over both highlights, so they show only where this picture is transparent.
    if (m_itemsPic)
        painter.drawPixmap(QRect(3, 5, m_frameRect.width() - 6, m_frameRect.height() - 10), *m_itemsPic);
    if (m_signPic && m_curItem != 0)
        painter.drawPixmap(QRect(int(r.left() + 14 * s / 2), int(r.top() + (r.height() - 24 * s) / 2), int(26 * s),
                                 int(24 * s)),
                           *m_signPic);
}
