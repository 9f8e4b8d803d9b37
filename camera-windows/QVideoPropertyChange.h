#pragma once
// The floating panel that tunes the main camera: brightness, contrast, sharpness, exposure
// and the black-and-white threshold on windowless sliders, and a Reset button.
#include "IBtEvent.h"
#include "ISliderEvent.h"

#include <QList>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

class OvInterface;
class PropertyPanelHost;
class QVirBtton;
class QVirSlider;

class QVideoPropertyChange : public QWidget, public ISliderEvent, public IBtEvent
{
    Q_OBJECT
public:
    static constexpr int kSliders = 5;

    // ov and host are not owned and outlive the panel; either may be null.
    QVideoPropertyChange(QWidget *parent, OvInterface *ov, PropertyPanelHost *host);
    ~QVideoPropertyChange() override;

    void SetScreenRect(QRect r);
    void LoadValues();
    void ResetProperty();
    void LoadPresetValues();
    void SetAutoExposure(bool on);
    bool LoadButtons(QString path);
    void AddBtton(IBtEvent *owner, QString caption, QRect rect, int uID, QString picN, QString picDn,
                  QString picOver, QString picDis);

    // IBtEvent
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void OnBtTip(int, QString, QPoint, QRect) override {}

    QVirSlider *GetSlider(int i) const { return m_sliders[size_t(i)].get(); }
    QRect GetTrackRect(int i) const { return m_trackRects[size_t(i)]; }
    QRect GetPanelRect() const { return m_panelRect; }
    int GetCurrentValue(int i) const { return m_values[size_t(i)]; }
    int GetReadValue(int i) const { return m_readValues[size_t(i)]; }
    const QList<QVirBtton *> &GetButtons() const { return m_buttons; }

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    int SliderAt(QPoint pt) const;
    // Stores slider i's value and writes it when the camera takes it now.
    void TakeSliderValue(int i);
    bool ExposureUsable() const;
    bool ThresholdOn() const;
    void ForwardToView(QMouseEvent *event);

    std::array<std::unique_ptr<QVirSlider>, kSliders> m_sliders;
    QList<QVirBtton *> m_buttons;
    std::array<QRect, kSliders> m_handleRects;
    std::array<QRect, kSliders> m_trackRects;
    std::array<int, kSliders> m_values{};
    std::array<int, kSliders> m_readValues{};
    std::unique_ptr<QPixmap> m_handlePic;
    std::unique_ptr<QPixmap> m_background;
    QRect m_panelRect;
    bool m_dragging = false;
    // The slider a drag started on: the only one it moves.
    int m_dragSlider = -1;
    OvInterface *m_ov;
    PropertyPanelHost *m_host;
};
