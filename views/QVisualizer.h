#pragma once
// The comparison page, for now: its panes in list order and a record of the calls it
// gets. The panes are read by the frame routers on camera threads, so the list changes
// only while the main window's routing lock is held exclusively.
#include <QList>
#include <QRect>
#include <QStringList>
#include <QWidget>

class QConstrastSigWidget;

class QVisualizer : public QWidget
{
    Q_OBJECT
public:
    explicit QVisualizer(QWidget *parent, int paneCount = 4);

    const QList<QConstrastSigWidget *> &Panes() const { return m_panes; }
    QConstrastSigWidget *CurrentPane() const;
    void SetViewRect(const QRect &rect);
    // Puts a new pane in place of pane i (the old one is deleted). Hold the routing
    // lock exclusively around it.
    QConstrastSigWidget *ReplacePane(int i);

    QStringList calls;

public slots:
    void HandleBtnInd(int nBtnID);
    void SigWndStop(int iDev);

private:
    QList<QConstrastSigWidget *> m_panes;
    int m_current = 0;
};
