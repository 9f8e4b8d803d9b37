#pragma once
// The USB program's additions to the main window: the camera starts with the stored size and
// output, the camera property panel, the device events (a camera plugged in again or removed),
// the companion program's start and a portrait camera's turned start. GUI thread only.
#include "WindowStrategy.h"

#include <QObject>
#include <QStringList>

#include <functional>

class OvInterface;
class QVideoPropertyChange;

class UsbWindowStrategy : public QObject, public WindowStrategy
{
    Q_OBJECT
public:
    // ov: the device interface, which outlives the strategy.
    explicit UsbWindowStrategy(OvInterface &ov);
    ~UsbWindowStrategy() override;

    NavigationMenuSpec MenuSpec() const override;
    QFullSrnMark *MakeScreenMark(QWidget *parent, IMarkHost *host) override;
    void StartCamera(WindowPort &port) override;
    void WheelMade() override;
    void PagesMade() override;
    void Attach() override;
    void Detach() override;
    bool SwitchesTo(ViewType) const override { return true; }
    void EnteringPage(ViewType viewType) override;
    void PageShown(ViewType viewType) override;
    void PlaceBars(const QRect &geometry) override;
    void HandleAddDev(const QString &modelId) override;
    void HandleDeleteDve(const QString &modelId, bool recordingGoesOn) override;
    void HandleProgrameSet() override;
    void SetAutoExposure(bool on) override;
    void ResetVideoProperty() override;

    // The camera property panel, a child of the window; null before the pages exist.
    QVideoPropertyChange *PropertyPanel() const { return m_panel; }
    // Tests replace the process check and the detached start.
    void SetCompanionHooks(std::function<bool(const QString &)> isRunning,
                           std::function<bool(const QString &, const QStringList &)> startDetached);

private:
    // The wheel's camera entry follows the page unless a recording runs.
    void EnableChangeDevUnlessRecording();
    // The camera's defaults the window starts with: a portrait model's turn, the size and the
    // picture mode; again once the model is learnt, when it was not known at attach.
    void ApplyStartDefaults();

    OvInterface &m_ov;
    WindowPort *m_port = nullptr;
    QVideoPropertyChange *m_panel = nullptr; // deleted in Detach, while the bottom bar still exists
    bool m_companionChecked = false;
    QMetaObject::Connection m_modelWait;
    std::function<bool(const QString &)> m_isProgramRunning;
    std::function<bool(const QString &, const QStringList &)> m_startDetached;
};
