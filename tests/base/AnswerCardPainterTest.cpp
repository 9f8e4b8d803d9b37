// The answer-card painters: which text lands in which cell.
#include "AnswerCardPainter.h"
#include "ScreenMetrics.h"

#include <QHash>
#include <QPaintEngine>
#include <QPainter>

#include <gtest/gtest.h>

namespace {

// Records each drawText call: its rectangle and text.
class TextRecorder : public QPaintEngine
{
public:
    // QPainter stays inactive and draws nothing unless begin reports success.
    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    // The point is where the text's baseline starts, not the corner of its cell, so cellOf judges
    // a text by its start.
    void drawTextItem(const QPointF &p, const QTextItem &item) override { texts.append({p, item.text()}); }
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
    Type type() const override { return User; }
    QList<std::pair<QPointF, QString>> texts;
};

// A paint device without pixels: it reports a size and resolution for the painter to lay out text
// with, and hands every drawing call to the recorder.
class Canvas : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return &engine; }
    int metric(PaintDeviceMetric m) const override
    {
        switch (m) {
        case PdmWidth: return 800;
        case PdmHeight: return 600;
        case PdmDpiX: case PdmDpiY: case PdmPhysicalDpiX: case PdmPhysicalDpiY: return 96;
        case PdmDepth: return 32;
        case PdmDevicePixelRatio: return 1;
        case PdmDevicePixelRatioScaled: return 1 * QPaintDevice::devicePixelRatioFScale();
        default: return 0;
        }
    }
    // Mutable because paintEngine() is const yet must return a pointer that can be written
    // through.
    mutable TextRecorder engine;
};

// The cell (column, row) a text was drawn in.
QPoint cellOf(QPointF p, QRectF area, int rows, int cols)
{
    // With an area 500 wide from x = 10 and five columns, a text at x = 230 gives 220 / 100 = 2.2,
    // column 2. The cast cuts towards zero, so a text slightly left of or above the area still
    // counts as cell 0.
    return QPoint(int((p.x() - area.left()) / (area.width() / cols)), int((p.y() - area.top()) / (area.height() / rows)));
}

// If two texts start in one cell the later one wins, and a cell without text reads as an empty
// string. A count of texts has to come from the recorder itself.
QHash<QPoint, QString> cells(const TextRecorder &r, QRectF area, int rows, int cols)
{
    QHash<QPoint, QString> m;
    for (const auto &[p, t] : r.texts)
        m[cellOf(p, area, rows, cols)] = t;
    return m;
}

TEST(AnswerCard, ColumnsRowsAndNumberGrid)
{
    const QRectF area(10, 10, 500, 250);
    {
        Canvas c;
        QPainter p(&c);
        DrawAnswerColumns(&p, 2, 5, 5, area);
        p.end();
        const auto m = cells(c.engine, area, 5, 5);
        for (int col = 0; col < 5; ++col) {
            // Block 2 of five questions starts at 2 * 5 + 1 = 11, with the letters A to D below
            // each number.
            EXPECT_EQ(m.value(QPoint(col, 0)), QString::number(11 + col));
            for (int r = 1; r <= 4; ++r)
                EXPECT_EQ(m.value(QPoint(col, r)), QStringLiteral("[%1]").arg(QChar(u'A' + r - 1)));
        }
    }
    // The first column holds the question number, so 8 columns leave seven letters, A to G, and 5
    // leave A to D.
    for (auto [cols, last] : {std::pair{8, u'G'}, std::pair{5, u'D'}}) {
        Canvas c;
        QPainter p(&c);
        DrawAnswerRows(&p, 0, 5, cols, area);
        p.end();
        const auto m = cells(c.engine, area, 5, cols);
        EXPECT_EQ(m.value(QPoint(0, 3)), QStringLiteral("4"));
        EXPECT_EQ(m.value(QPoint(cols - 1, 0)), QStringLiteral("[%1]").arg(QChar(last)));
        // Seven letters in each of 5 rows plus 5 numbers make 40 texts, or 25 with five columns;
        // an extra text would show here.
        EXPECT_EQ(c.engine.texts.size(), 5 * (cols - 1) + 5);
    }
}

TEST(AnswerCard, NumberGridRender)
{
    QImage image(220, 330, QImage::Format_RGB32);
    image.fill(Qt::white);
    // Eleven rows and four columns give cells of 50 by 30. The point (75, 35) is thus in column 1
    // just below the header, and (75, 15) is in the header itself.
    const QRectF area(0, 0, 200, 330);
    {
        QPainter p(&image);
        DrawNumberGrid(&p, 11, 4, area);
    }
    // Odd columns are tinted below the header row, even ones stay white.
    EXPECT_EQ(image.pixelColor(75, 35), QColor(255, 240, 240));
    EXPECT_EQ(image.pixelColor(25, 35), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(75, 15), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(175, 35), QColor(255, 240, 240));
    // The line under the header row is red.
    EXPECT_GT(image.pixelColor(25, 30).red(), 200);
    // White has a high red as well, so it is the low green that proves a line was drawn.
    EXPECT_LT(image.pixelColor(25, 30).green(), 200);

    Canvas c;
    QPainter p(&c);
    DrawNumberGrid(&p, 11, 4, area);
    p.end();
    const auto m = cells(c.engine, area, 11, 4);
    for (int r = 1; r <= 10; ++r)
        EXPECT_EQ(m.value(QPoint(2, r)), QStringLiteral("[%1]").arg(r - 1));
}

} // namespace
