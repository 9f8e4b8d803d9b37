#pragma once

#include "ISliderEvent.h"
#include "QVirToolBar.h"

#include <QPixmap>
#include <QRect>
#include <QWidget>

#include <memory>

class QVirSlider;

// A bottom-bar strip composed from the layout's first section: the buttons,
// the separators and the zoom slider, with room above the bar for the
// balloon tips. Demonstrates and measures the controls; not a toolbar of the
// programs.
class DemoStrip : public QWidget, public QVirToolBar, public ISliderEvent
{
    Q_OBJECT
public:
    // outputType and presetHeld choose the entries as the bottom bar does.
    DemoStrip(int outputType, bool presetHeld, QWidget *parent = nullptr);
    ~DemoStrip() override;

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override;
    QPixmap *GetOverBkPic(int index) override { return m_overPic.get(); }
    QPixmap *GetDownBkPic(int index) override { return m_downPic.get(); }

    // Everything the paint event draws, into any painter.
    void PaintStrip(QPainter *painter);
    // Hovers the first button with this id, as a pointer move over it would.
    bool HoverButton(int uID);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    void Load(int outputType, bool presetHeld);

    QRect m_barRect;   // the painted bar
    QRect m_innerRect; // the button area inside it
    QRect m_trackRect;
    QRect m_handleRect;
    int m_buttonTop = 0;
    int m_zoom = 48;
    int m_lastClicked = 0;
    bool m_dragging = false;
    std::unique_ptr<QPixmap> m_overPic;
    std::unique_ptr<QPixmap> m_downPic;
    std::unique_ptr<QPixmap> m_handlePic;
    std::unique_ptr<QVirSlider> m_slider;
};
