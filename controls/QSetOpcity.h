#pragma once

#include "ISliderEvent.h"

#include <QColor>
#include <QRect>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

class QVirSlider;

// A small panel with a 0..100 % slider and a swatch previewing the colour at
// that opacity. Every press or move on the slider reports the percentage.
class QSetOpcity : public QWidget, public ISliderEvent
{
    Q_OBJECT
public:
    // colourSource gives the owner's colour each time the panel shows (the
    // curtain's shade or the current tool pen); nullopt keeps the last one.
    QSetOpcity(std::function<std::optional<QColor>()> colourSource, QWidget *parent = nullptr);
    ~QSetOpcity() override;

    int GetValue() const { return m_value; }
    QColor GetPreviewColor() const;
    QRect TrackRect() const { return m_trackRect; }
    // The framed group whose top edge carries the caption.
    QRect GroupRect() const { return m_groupRect; }

signals:
    void opcityChanged(int val);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void Report();

    std::function<std::optional<QColor>()> m_colourSource;
    int m_value = 100;
    bool m_dragging = false;
    QColor m_color{0, 0, 0, 255};
    QRect m_groupRect;
    QRect m_knobRect;
    QRect m_trackRect;
    std::unique_ptr<QPixmap> m_knobPic;
    std::unique_ptr<QVirSlider> m_slider;
};
