#pragma once
// One comparison pane, for now: its live view and a record of the commands it gets.
#include <QStringList>
#include <QWidget>

class QVideoShowWidget;

class QConstrastSigWidget : public QWidget
{
    Q_OBJECT
public:
    explicit QConstrastSigWidget(QWidget *parent);

    QVideoShowWidget *GetVideoShow() const { return m_videoShow; }
    QStringList calls;

public slots:
    void HandleBtnInd(int nBtnID);

private:
    QVideoShowWidget *m_videoShow;
};
