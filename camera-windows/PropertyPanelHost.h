#pragma once
// What the camera property panel needs of the main window: its exposure flag, the menu's
// automatic-exposure entry, the settings texts and the live view under the panel.
#include <QString>

class QWidget;

class PropertyPanelHost
{
public:
    virtual ~PropertyPanelHost() = default;
    // The main window's "exposure control usable" flag.
    virtual bool ExposureUsable() const = 0;
    virtual void SetExposureUsable(bool on) = 0;
    // The menu's automatic-exposure entry becomes enabled and ticked.
    virtual void EnableAutoExposureEntry() = 0;
    // /videoProperty texts, index 0 brightness ... 4 threshold.
    virtual void StoreSetting(int index, const QString &value) = 0;
    // Where presses and moves outside the panel go; null for none.
    virtual QWidget *LiveView() const = 0;
};
