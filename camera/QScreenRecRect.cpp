/*
 * A frameless tool window whose StopRecord clears the recording flag and notes the call.
 */
#include "QScreenRecRect.h"

QScreenRecRect::QScreenRecRect(QWidget *parent)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::Tool)
{
}

void QScreenRecRect::StopRecord()
{
    m_recording = false;
    calls << QStringLiteral("StopRecord");
}
