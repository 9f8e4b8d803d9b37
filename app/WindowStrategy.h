#pragma once
// What a program adds to the shared main window beyond its traits: the Wi-Fi program's
// name and password panel, its keyring and the camera's command results. The USB program
// has none; the window then behaves as the USB program's.
#include "NavigationMenuSpec.h"

#include <QRect>
#include <QString>

class IMarkHost;
class QFullSrnMark;
class QWidget;
class Quorvel;

class WindowStrategy
{
public:
    virtual ~WindowStrategy() = default;

    // The wheel's menu and start position.
    virtual NavigationMenuSpec MenuSpec() const = 0;
    // The desktop annotation window; `parent` owns it.
    virtual QFullSrnMark *MakeScreenMark(QWidget *parent, IMarkHost *host) = 0;
    // Once the pages, the wheel and the annotation window exist (GUI thread).
    virtual void Attach(Quorvel &window) = 0;
    // First in the window's destructor, while every page still exists.
    virtual void Detach() = 0;

    // The window's slots of the same names.
    virtual void SetWifi() = 0;
    virtual void ChangeWifiNameOrPass(int nId) = 0;
    // `sent`: the name or password the finished command carried.
    virtual void ChangeWifiNameOrPasReult(int type, const QString &sent) = 0;
    // The window moved or was resized to `geometry` (a normal, not a maximised geometry).
    virtual void GeometryChanged(const QRect &geometry) = 0;
};
