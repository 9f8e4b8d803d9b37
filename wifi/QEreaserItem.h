// A white disc of radius size about a centre.
#pragma once

#include <QGraphicsRectItem>
#include <QPoint>

class QEreaserItem : public QGraphicsRectItem
{
public:
    explicit QEreaserItem(QGraphicsItem *parent = nullptr);
    ~QEreaserItem() override;

    void SetCircle(int x, int y, int size);

    // The whole disc (side 2 x size about the centre): a smaller square would leave
    // trails of the disc in the scene.
    QRectF boundingRect() const override;
    void paint(QPainter *painter, const QStyleOptionGraphicsItem *option, QWidget *widget) override;

private:
    QPoint m_centre;
    int m_size = 0;
};
