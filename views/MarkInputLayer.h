// What the input layers over the live view and over the screen share: pointer input
// handed to the drawing layer, touch replayed as mouse input, and the end of a press
// when the layer goes away in the middle of it.
#pragma once

#include <QEvent>
#include <QPoint>
#include <QWidget>

class IMarkHost;
struct MarkSurface;
class MarkDrawLayer;

class MarkInputLayer : public QWidget
{
    Q_OBJECT
public:
    ~MarkInputLayer() override;

signals:
    void sigTouch(QEvent::Type type, int x, int y);

public slots:
    void slotTouch(QEvent::Type type, int x, int y);

protected:
    // logTouch: touch start and stop go to the camera library's log.
    MarkInputLayer(QWidget *parent, MarkDrawLayer *drawLayer, IMarkHost *host, bool logTouch);

    // The last touch point, shared by all layers of one class.
    virtual QPoint &LastTouch() = 0;
    const MarkSurface &Surface() const;
    // Moves, presses, double clicks, releases, wheel turns, touches and a pen's taps: what a
    // window manager may answer by lifting the layer.
    static bool TakesInput(QEvent::Type type);

    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void mouseDoubleClickEvent(QMouseEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

    bool m_touching = false;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_lastPos;
    MarkDrawLayer *m_drawLayer;
    IMarkHost *m_host;

private:
    bool m_logTouch;
};
