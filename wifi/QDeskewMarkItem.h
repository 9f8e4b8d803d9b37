// The outline of the document corners that the device interface's edge detection found.
#pragma once

#include <QGraphicsRectItem>
#include <QPoint>

#include <array>
#include <functional>
#include <optional>

class QDeskewMarkItem : public QGraphicsRectItem
{
public:
    // The corners of the last frame, or nothing while edge detection is off.
    using CornerSource = std::function<std::optional<std::array<QPoint, 4>>()>;

    explicit QDeskewMarkItem(QGraphicsItem *parent, CornerSource source);
    ~QDeskewMarkItem() override;

    void SetCorners(int x1, int y1, int x2, int y2, int x3, int y3, int x4, int y4);
    const std::array<QPoint, 4> &Corners() const { return m_corners; }

    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    CornerSource m_source;
    std::array<QPoint, 4> m_corners{};
};
