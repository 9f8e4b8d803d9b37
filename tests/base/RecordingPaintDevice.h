/*
 * Lets a test run a QPainter and then read back the lines. The painter reaches the engine through
 * paintEngine() and reports transform and pen changes to updateState(); each later drawLines()
 * call stores its lines with that state applied. Nothing here empties the list, so lines from a
 * second painter on the same device follow those of the first.
 */
#pragma once

// A paint device that records the lines a painter draws, in device
// coordinates, with the pen they were drawn with.

#include <QLineF>
#include <QList>
#include <QPaintDevice>
#include <QPaintEngine>
#include <QPen>
#include <QTransform>

#include <memory>

struct RecordedLine
{
    QLineF line;
    QPen pen;
};

class RecordingPaintEngine : public QPaintEngine
{
public:
    // Claiming every feature keeps QPainter from applying the transform itself, so drawLines() has
    // to map each line.
    RecordingPaintEngine() : QPaintEngine(QPaintEngine::AllFeatures) {}

    QList<RecordedLine> lines;

    bool begin(QPaintDevice *) override { return true; }
    bool end() override { return true; }
    Type type() const override { return QPaintEngine::User; }
    void updateState(const QPaintEngineState &state) override
    {
        // Only the flagged parts of the state have changed; the others keep their last values.
        if (state.state() & QPaintEngine::DirtyTransform)
            m_transform = state.transform();
        if (state.state() & QPaintEngine::DirtyPen)
            m_pen = state.pen();
    }
    void drawLines(const QLineF *l, int count) override
    {
        for (int i = 0; i < count; ++i)
            lines.append({m_transform.map(l[i]), m_pen});
    }
    void drawLines(const QLine *l, int count) override
    {
        // Widened to QLineF before mapping, since mapping a QLine rounds: x = 3 at scale 0.5 stays
        // 1.5.
        for (int i = 0; i < count; ++i)
            lines.append({m_transform.map(QLineF(l[i])), m_pen});
    }
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}

private:
    QTransform m_transform;
    QPen m_pen;
};

class RecordingPaintDevice : public QPaintDevice
{
public:
    QPaintEngine *paintEngine() const override { return m_engine.get(); }
    const QList<RecordedLine> &lines() const { return m_engine->lines; }

protected:
    int metric(PaintDeviceMetric metric) const override
    {
        switch (metric) {
        case PdmWidth:
        case PdmHeight:
            return 1000;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDevicePixelRatio:
            return 1;
        // The ratio 1 in fixed point, which Qt divides by the same scale.
        case PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        default:
            return 32;
        }
    }

private:
    std::unique_ptr<RecordingPaintEngine> m_engine = std::make_unique<RecordingPaintEngine>();
};
