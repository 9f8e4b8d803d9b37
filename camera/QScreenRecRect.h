#pragma once
// The screen-recording frame, for now: its recording state and a record of the calls.
#include <QStringList>
#include <QWidget>

class QScreenRecRect : public QWidget
{
    Q_OBJECT
public:
    explicit QScreenRecRect(QWidget *parent = nullptr);

    bool IsRecording() const { return m_recording; }
    void StopRecord();

    bool m_recording = false;
    QStringList calls;
};
