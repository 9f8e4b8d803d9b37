#pragma once
// Carries out the camera's commands one after another.
#include <QThread>

class WifiDeviceLink;

class QSendMsgThread : public QThread
{
    Q_OBJECT
public:
    explicit QSendMsgThread(WifiDeviceLink *link);

protected:
    void run() override;

private:
    WifiDeviceLink *m_link;
};
