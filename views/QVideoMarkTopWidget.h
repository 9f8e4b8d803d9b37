// The input layer over a live view: takes pointer and touch input for the drawing layer.
#pragma once

#include <QEvent>
#include <QPolygon>
#include <QTransform>
#include <QWidget>

class IMarkHost;
class QvideoMarkWidget;

class QVideoMarkTopWidget : public QWidget
{
    Q_OBJECT
public:
    QVideoMarkTopWidget(QWidget *view, QvideoMarkWidget *markLayer, IMarkHost *host);
    ~QVideoMarkTopWidget() override;

    void SetViewMatrix(const QTransform &m, QRect imageRect);

signals:
    void sigTouch(QEvent::Type type, int x, int y);

public slots:
    void slotTouch(QEvent::Type type, int x, int y);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void paintEvent(QPaintEvent *e) override;
    void resizeEvent(QResizeEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    static QPoint s_lastTouch;
    bool m_touching = false;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_lastPos;
    QvideoMarkWidget *m_markLayer;
    IMarkHost *m_host;
    QPolygon m_mask;
};
