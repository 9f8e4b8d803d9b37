/*
 * Splits the given area into equal cells and centres red marks in them, with a block's question
 * numbers in the first row or column. The answer blocks and the number grid leave their red pen
 * set on the painter, while the titled frame puts the caller's pen back.
 */
#include "AnswerCardPainter.h"

#include "ScreenMetrics.h"

#include <QPainter>
#include <QPainterPath>

namespace {
constexpr int centred = Qt::AlignHCenter | Qt::AlignVCenter;

void setMarkPen(QPainter *p, qreal width)
{
    p->setPen(QPen(QBrush(QColor(255, 0, 0, 255)), width, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
}

QRectF cell(const QRectF &area, int rows, int cols, int c, int r)
{
    const double cw = area.width() / cols, ch = area.height() / rows;
    return QRectF(area.left() + c * cw, area.top() + r * ch, cw, ch);
}

QString mark(QChar c)
{
    return QStringLiteral("[") + c + QStringLiteral("]");
}
}

// Groups count from 0: group 2 numbers its questions 11 to 15, in columns 0 to 4 whatever cols is,
// so the block needs at least 5 columns to hold them. Options stop at D, or earlier when rows run
// out.
void DrawAnswerColumns(QPainter *painter, int group, int rows, int cols, QRectF area)
{
    if (rows <= 0 || cols <= 0)
        return;
    setMarkPen(painter, 0.5);
    for (int c = 0; c < cols; ++c)
        for (int r = 1; r < rows && r <= 4; ++r)
            painter->drawText(cell(area, rows, cols, c, r), centred, mark(QChar(u'A' + r - 1)));
    for (int k = group * 5 + 1; k <= group * 5 + 5; ++k)
        painter->drawText(cell(area, rows, cols, k - group * 5 - 1, 0), centred, QString::number(k));
}

// The same block turned on its side: questions run down column 0, options A to G run right from
// column 1.
void DrawAnswerRows(QPainter *painter, int group, int rows, int cols, QRectF area)
{
    if (rows <= 0 || cols <= 0)
        return;
    setMarkPen(painter, 0.5);
    for (int r = 0; r < rows; ++r)
        for (int c = 1; c < cols && c <= 7; ++c)
            painter->drawText(cell(area, rows, cols, c, r), centred, mark(QChar(u'A' + c - 1)));
    for (int k = group * 5 + 1; k <= group * 5 + 5; ++k)
        painter->drawText(cell(area, rows, cols, 0, k - group * 5 - 1), centred, QString::number(k));
}

void DrawNumberGrid(QPainter *painter, int rows, int cols, QRectF area)
{
    if (rows <= 0 || cols <= 0)
        return;
    const double cw = area.width() / cols, ch = area.height() / rows;
    setMarkPen(painter, 1);
    painter->drawRect(area);
    painter->drawLine(QPointF(area.left(), area.top() + ch), QPointF(area.right(), area.top() + ch));
    for (int c = 0; c < cols; ++c) {
        setMarkPen(painter, 1);
        if (c > 0)
            painter->drawLine(QPointF(area.left() + c * cw, area.top()), QPointF(area.left() + c * cw, area.bottom()));
        // Tinted before the digits are drawn, since the fill would cover them.
        if (c % 2 == 1)
            painter->fillRect(QRectF(area.left() + c * cw, area.top() + ch, cw, area.height() - ch), QColor(255, 240, 240));
        setMarkPen(painter, 0.5);
        // Row 0 stays blank and digit r - 1 stands in row r, so all ten digits need 11 rows.
        for (int r = 1; r < rows && r <= 10; ++r)
            painter->drawText(cell(area, rows, cols, c, r), centred, mark(QChar(u'0' + r - 1)));
    }
}

void DrawTitledFrame(QPainter *painter, QRect rect, QString title)
{
    const QSize text = GetTextSize(title, painter->font());
    const double s = GetScaleFactor();
    painter->drawText(int(8 * s + rect.left()), rect.top() + text.height() / 2, title);
    // The outline starts right of the top left corner and runs down, along the bottom and back up
    // to the title's end, leaving the top edge open behind the text. At scale 1, with left 10 and
    // a title 60 wide, the gap runs from 18 to 78.
    QPainterPath path(QPointF(rect.left() + 8 * s, rect.top()));
    path.lineTo(rect.topLeft());
    path.lineTo(rect.bottomLeft());
    path.lineTo(rect.bottomRight());
    path.lineTo(rect.topRight());
    path.lineTo(QPointF(rect.left() + text.width() + 8, rect.top()));
    const QPen previous = painter->pen();
    painter->setPen(QColor(0, 0, 0, 100));
    painter->drawPath(path);
    painter->setPen(previous);
}
