// The input layer over the whole screen: almost transparent, takes the pointer for the
// screen drawing layer and keeps the keyboard focus for Ctrl+F.
#pragma once

#include <QEvent>
#include <QWidget>

#include <functional>

class IMarkHost;
class QFullScrnLabelLayerBt;

class QFullScrnLabelLayerTop : public QWidget
{
    Q_OBJECT
public:
    QFullScrnLabelLayerTop(QWidget *parent, QFullScrnLabelLayerBt *drawLayer, IMarkHost *host);
    ~QFullScrnLabelLayerTop() override;

    void SetRect(int x, int y, int width, int height);
    // Called for exactly Ctrl+F.
    void SetExitHandler(std::function<void()> exit) { m_exit = std::move(exit); }

signals:
    void sigTouch(QEvent::Type type, int x, int y);

public slots:
    void slotTouch(QEvent::Type type, int x, int y);

protected:
    bool event(QEvent *e) override;
    void mousePressEvent(QMouseEvent *e) override;
    void mouseReleaseEvent(QMouseEvent *e) override;
    void mouseMoveEvent(QMouseEvent *e) override;
    void keyPressEvent(QKeyEvent *e) override;
    void showEvent(QShowEvent *e) override;
    void hideEvent(QHideEvent *e) override;

private:
    static QPoint s_lastTouch;
    bool m_touching = false;
    bool m_pressed = false;
    QPoint m_pressPos;
    QPoint m_lastPos;
    QFullScrnLabelLayerBt *m_drawLayer;
    IMarkHost *m_host;
    std::function<void()> m_exit;
};
