#pragma once

#include "ISliderEvent.h"
#include "QPopupBar.h"

#include <QSize>

#include <functional>
#include <memory>

class QVirSlider;

// The frame-size pop-up: the current size as text, a slider with a tick per size that
// snaps on release, and the step buttons 113 and 114. Indices here count from 1.
class QResolutionWidget : public QPopupBar, public ISliderEvent
{
    Q_OBJECT
public:
    // sizeOf(i): the main camera's frame size i (0-based), an empty size without a camera.
    QResolutionWidget(QWidget *parent, ICommandSink *sink, int count, std::function<QSize(int)> sizeOf);
    ~QResolutionWidget() override;

    // n counts from 0: the size the page has just handed to the camera.
    void SetCurIndex(int n);
    void StepIndex(int delta);
    void SetEnable(bool on);
    QString GetLabel();
    int ValueToIndex(int value) const { return ValueToIndex(value, m_count); }
    // The 1-based size a slider value (0-50) stands for among count sizes; the Wi-Fi bar's
    // stepper uses the same rule.
    static int ValueToIndex(int value, int count);
    void SliderToIndex(int n);

    int GetCount() const { return m_count; }
    int GetCurrent() const { return m_current; }
    void SetCurrent(int n) { m_current = n; }
    QRect GetTrackRect() const { return m_trackRect; }
    QVirSlider *GetSlider() const { return m_slider.get(); }

    void OnRepaint() override { QPopupBar::OnRepaint(); }
    void OnBtState(int uID) override;
    void DrawBttons(QPainter *painter) override;

public slots:
    void ChangPixCount(int ncount);

signals:
    // A release chose another size (0-based): the page switches the camera and stores it.
    void ResolutionChosen(int index);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void PaintPanel(QPainter *painter) override;

private:
    int m_count;
    int m_applied = 1;
    int m_current = 1;
    bool m_dragging = false;
    bool m_sliderOn = true;
    std::unique_ptr<QPixmap> m_handlePic;
    std::unique_ptr<QVirSlider> m_slider;
    std::unique_ptr<QPixmap> m_trackPic;
    QRect m_trackRect;
    QRect m_handleRect;
    QString m_label;
    std::function<QSize(int)> m_sizeOf;
};
