// The input layer over a live view: takes pointer and touch input for the drawing layer
// and lays an almost invisible veil over the image so that all of it takes the pointer.
#pragma once

#include "MarkInputLayer.h"

#include <QPolygon>
#include <QTransform>

#include <functional>

class QvideoMarkWidget;

class QVideoMarkTopWidget : public MarkInputLayer
{
    Q_OBJECT
public:
    QVideoMarkTopWidget(QWidget *view, QvideoMarkWidget *markLayer, IMarkHost *host);
    ~QVideoMarkTopWidget() override;

    void SetViewMatrix(const QTransform &m, QRect imageRect);
    // A comparison pane's view: its page makes the pane under the press current first.
    void SetPressListener(std::function<void(QPoint)> listener) { m_pressListener = std::move(listener); }

protected:
    QPoint &LastTouch() override { return s_lastTouch; }
    void mousePressEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;

private:
    static QPoint s_lastTouch;
    QPolygon m_mask;
    std::function<void(QPoint)> m_pressListener;
};
