#pragma once
// Sets a finished command's result back to none every 100 ms; the link keeps its results, so it is never started.
#include <QThread>

class WifiDeviceLink;

class QRecvMsgThread : public QThread
{
    Q_OBJECT
public:
    explicit QRecvMsgThread(WifiDeviceLink *link);

protected:
    void run() override;

private:
    WifiDeviceLink *m_link;
};
