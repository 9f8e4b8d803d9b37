#pragma once

#include "ColorMode.h"
#include "QWindDnToolbar.h"
#include "ResolutionStepper.h"

#include <QSize>
#include <QString>

#include <functional>
#include <memory>

class QVirSlider;

// The Wi-Fi program's bottom bar: the shared bar along the bottom of the whole screen with
// every layout node a button, no property panel, and the resolution stepper (buttons
// 113/114, a slider with one tick per camera size and the size label "W*H"). Positions the
// stepper is given are 0-based places in the camera's list, largest picture first.
// Everything runs on the GUI thread.
class WifiDnToolbar : public QWindDnToolbar, public ResolutionStepper
{
    Q_OBJECT
public:
    // What the stepper reads of the camera; none of it sends a command.
    struct Camera
    {
        std::function<QSize(int position)> sizeAt; // 0x0 outside the known list
        std::function<int()> position;             // -1 while unknown
        std::function<bool()> firstFrame;          // a frame has arrived
        // How many sizes the camera offers, 0 while its list is unknown (the asking may queue
        // a fetch of the list). Every paint takes it as the stepper's count.
        std::function<int()> count;
    };
    explicit WifiDnToolbar(QWidget *parent, Camera camera,
                           const QString &layoutPath = ToolbarLayout::kToolBarsPath);
    ~WifiDnToolbar() override;

    int ResolutionCount() const override { return m_count; }
    void SetResolutionCount(int count) override;
    void SetCurIndex(int n) override;
    void UpdateResolutionLabel() override;
    void SetEnable(bool on) override;

    // The stepper's 0-based position (-1 before any is known).
    int CurIndex() const { return m_position - 1; }
    // The label as painted: the chosen size once frames arrive.
    QString ResolutionText();
    QVirSlider *GetResolutionSlider() const { return m_resSlider.get(); }
    QRect ResolutionTrack() const { return m_resTrack; }
    // Where the ticks are drawn, one per size (a single one below two sizes).
    QList<int> TickXs() const;
    // The slider value of position p among count sizes.
    static int SliderValue(int p, int count);

    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void DrawBttons(QPainter *painter) override;

public slots:
    void ChangPixCount(int ncount);

signals:
    // A slider release on another size.
    void ResolutionRequested(int position);

protected:
    bool PressOtherSlider(QPoint pos) override;
    void MoveOtherSlider(QPoint pos) override;
    void ReleaseOtherSlider(QPoint pos) override;

private:
    void MoveSliderToIndex(int p);
    QString SizeText(int position) const;
    // Where the label (above the track) and the handle are painted.
    QRect StepperArea() const;
    int CameraPosition() const { return m_camera.position ? m_camera.position() : -1; }

    Camera m_camera;
    int m_count = 1;
    int m_position = 1; // 1-based; 0 before any is known
    int m_applied = 1;
    // A size asked for that the camera has not reached yet; the stepper keeps it meanwhile.
    int m_pending = -1;
    bool m_stepperOn = true;
    ::ColorMode m_colourMode = ::ColorMode::Color;
    bool m_resDragging = false;
    std::unique_ptr<QVirSlider> m_resSlider;
    QRect m_resTrack;
    QRect m_resHandle;
    QString m_label = QStringLiteral("0*0");
};
