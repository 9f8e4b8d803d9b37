#pragma once
// Fetches the camera's newest picture every 50 ms while the link runs.
#include <QThread>

class WifiDeviceLink;

class QWifiGetFramThread : public QThread
{
    Q_OBJECT
public:
    explicit QWifiGetFramThread(WifiDeviceLink *link);

protected:
    void run() override;

private:
    WifiDeviceLink *m_link;
};
