#pragma once

#include <QObject>
#include <QString>

// The device interface: the program's one way to its cameras. For now it only counts them.
class OvInterface : public QObject
{
    Q_OBJECT
public:
    explicit OvInterface(QObject *parent = nullptr);
    ~OvInterface() override;

    // Demo cameras named by OV_DEMO_CAMERAS when it is set ("2", or "10a4:1,0585:2":
    // model id and type per camera), else the V4L2 capture devices.
    int GetDeviceCount() const;

    // The same rules on given inputs (tests).
    static int CountDemoCameras(const QString &list);
    static int CountCaptureNodes(const QString &devFolder = QStringLiteral("/dev"));
};

// The one device interface; set by its constructor.
OvInterface *GetOvInterface();
