#pragma once
// What a link's camera commands report, emitted on the link's command thread: a name,
// password or reboot command's result, the camera's new picture size and its size table.
// The device interface passes them on as its own signals of the same names.
#include <QObject>
#include <QString>

class CameraCommandReports : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // type: 0 failed, 1 name, 2 password, 4 password removed, 5 reboot; `sent`: the name or
    // password the finished command carried (empty for the others).
    void sendWifiNameOrPass(int type, const QString &sent);
    // The camera now delivers the size last asked for.
    void ChangedResolut();
    // The camera's size table is known: its count.
    void GetResolutionCount(int ncount);
};
