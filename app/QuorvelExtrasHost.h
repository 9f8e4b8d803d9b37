/*
 * One object answers two separate clients, so the flags and texts the property panel sets live in
 * the window and not here. It holds references only and must not outlive the window.
 */
#pragma once
// The main window as host of the assistant-camera window and the camera property panel.
#include "AssistHost.h"
#include "PropertyPanelHost.h"

class Quorvel;
class WindowParts;

class QuorvelExtrasHost : public AssistHost, public PropertyPanelHost
{
public:
    QuorvelExtrasHost(Quorvel &window, const WindowParts &parts)
        : m_window(window)
        , m_parts(parts)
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
    // The value is kept as text; an index outside 0 to 4 changes nothing.
    void StoreSetting(int index, const QString &value) override;
    QWidget *LiveView() const override;

private:
    Quorvel &m_window;
    const WindowParts &m_parts;
};
