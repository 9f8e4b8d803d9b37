/*
 * Runs the link's frame loop until its running flag is cleared.
 */
#include "QWifiGetFramThread.h"

#include "WifiDeviceLink.h"

QWifiGetFramThread::QWifiGetFramThread(WifiDeviceLink *link)
    : m_link(link)
{
}

void QWifiGetFramThread::run()
{
    m_link->RunFrameLoop();
}
