#pragma once
// The main window as host of the assistant-camera window and the camera property panel.
#include "AssistHost.h"
#include "PropertyPanelHost.h"

#include <QPointer>

class QNavigationWidget;
class QVideoShowWidget;
class QVisualizer;
class Quorvel;

class QuorvelExtrasHost : public AssistHost, public PropertyPanelHost
{
public:
    explicit QuorvelExtrasHost(Quorvel &window)
        : m_window(window)
    {
    }

    // AssistHost
    QString PictureFolder() const override;
    QString FormatName() const override;
    bool PaneShowsModel(const QString &modelId) const override;
    QWidget *MainWindow() const override;

    // PropertyPanelHost
    bool ExposureUsable() const override;
    void SetExposureUsable(bool on) override;
    void EnableAutoExposureEntry() override;
    void StoreSetting(int index, const QString &value) override;
    QWidget *LiveView() const override;

    // The parts it serves, once they exist.
    void SetWheel(QNavigationWidget *wheel);
    void SetPages(QVideoShowWidget *liveView, QVisualizer *comparison);

private:
    Quorvel &m_window;
    QPointer<QNavigationWidget> m_wheel;
    QPointer<QVideoShowWidget> m_liveView;
    QPointer<QVisualizer> m_comparison;
};
