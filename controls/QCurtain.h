#pragma once

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <functional>

class QAction;
class QMenu;
class QSetOpcity;

// The screen shade: a coloured always-on-top window whose edges are dragged
// inwards to reveal the screen bit by bit, kept inside the main window.
class QCurtain : public QWidget
{
    Q_OBJECT
public:
    // mainGeometry gives the main window's geometry, the bounds of every drag.
    explicit QCurtain(std::function<QRect()> mainGeometry, QWidget *parent = nullptr);

    void ResetRects();
    QColor GetColor() const { return m_color; }
    void RetranslateMenu();

    QRect LeftRect() const { return m_leftRect; }
    QRect TopRect() const { return m_topRect; }
    QRect RightRect() const { return m_rightRect; }
    QRect BottomRect() const { return m_bottomRect; }
    QRect CentreRect() const { return m_centreRect; }
    QRect CloseRect() const { return m_closeRect; }
    QRect ConfigRect() const { return m_configRect; }
    QSetOpcity *GetOpacityPopup() const { return m_opacityPopup; }

public slots:
    void setWightColorSlot();
    void setOpacitySlot();
    void setChangeOpcity(int val);
    void restoreSlot();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    std::function<QRect()> m_mainGeometry;
    bool m_dragging = false;
    QPoint m_grabPos;
    QRect m_centreRect;
    QRect m_leftRect, m_topRect, m_rightRect, m_bottomRect;
    QRect m_closeRect;
    QRect m_configRect;
    QMenu *m_menu = nullptr; // child of the curtain
    QAction *m_colorAction = nullptr;
    QAction *m_opacityAction = nullptr;
    QAction *m_restoreAction = nullptr;
    QColor m_color{0, 0, 0, 255};
    QSetOpcity *m_opacityPopup = nullptr; // child of the curtain, made on first use
};
