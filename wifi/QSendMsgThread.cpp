/*
 * Runs the link's command loop until its queue is stopped.
 */
#include "QSendMsgThread.h"

#include "WifiDeviceLink.h"

QSendMsgThread::QSendMsgThread(WifiDeviceLink *link)
    : m_link(link)
{
}

void QSendMsgThread::run()
{
    m_link->RunCommandLoop();
}
