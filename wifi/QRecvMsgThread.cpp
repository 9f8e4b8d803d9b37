/*
 * Runs the link's status loop, which returns once the command queue stops.
 */
#include "QRecvMsgThread.h"

#include "WifiDeviceLink.h"

QRecvMsgThread::QRecvMsgThread(WifiDeviceLink *link)
    : m_link(link)
{
}

void QRecvMsgThread::run()
{
    m_link->RunStatusLoop();
}
