#include "QVisualizer.h"

#include "QConstrastSigWidget.h"

QVisualizer::QVisualizer(QWidget *parent, int paneCount)
    : QWidget(parent)
{
    for (int i = 0; i < paneCount; ++i)
        m_panes.append(new QConstrastSigWidget(this));
}

QConstrastSigWidget *QVisualizer::CurrentPane() const
{
    return m_current < m_panes.size() ? m_panes[m_current] : nullptr;
}

void QVisualizer::SetViewRect(const QRect &rect)
{
    calls << QStringLiteral("SetViewRect(%1,%2,%3,%4)").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QConstrastSigWidget *QVisualizer::ReplacePane(int i)
{
    if (i < 0 || i >= m_panes.size())
        return nullptr;
    delete m_panes[i];
    m_panes[i] = new QConstrastSigWidget(this);
    return m_panes[i];
}

void QVisualizer::HandleBtnInd(int nBtnID) { calls << QStringLiteral("HandleBtnInd(%1)").arg(nBtnID); }
void QVisualizer::SigWndStop(int iDev) { calls << QStringLiteral("SigWndStop(%1)").arg(iDev); }
