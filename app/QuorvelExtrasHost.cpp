#include "QuorvelExtrasHost.h"

#include "QConstrastSigWidget.h"
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"

#include <QAction>

void QuorvelExtrasHost::SetWheel(QNavigationWidget *wheel) { m_wheel = wheel; }

void QuorvelExtrasHost::SetPages(QVideoShowWidget *liveView, QVisualizer *comparison)
{
    m_liveView = liveView;
    m_comparison = comparison;
}

QString QuorvelExtrasHost::PictureFolder() const { return m_window.WorkFolder(); }
QString QuorvelExtrasHost::FormatName() const { return Quorvel::GetFormatName(m_window.imageFormat); }

bool QuorvelExtrasHost::PaneShowsModel(const QString &modelId) const
{
    if (!m_comparison)
        return false;
    for (QConstrastSigWidget *pane : m_comparison->Panes()) {
        QVideoShowWidget *view = pane->GetVideoShow();
        if (view->IsActive() && view->DevName().compare(modelId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QWidget *QuorvelExtrasHost::MainWindow() const { return &m_window; }

bool QuorvelExtrasHost::ExposureUsable() const { return m_window.exposureUsable[1]; }
void QuorvelExtrasHost::SetExposureUsable(bool on) { m_window.exposureUsable[1] = on; }

void QuorvelExtrasHost::EnableAutoExposureEntry()
{
    if (!m_wheel)
        return;
    if (QAction *entry = m_wheel->GetAction(QNavigationWidget::AutoExposureAct)) {
        entry->setEnabled(true);
        entry->setChecked(true);
    }
}

void QuorvelExtrasHost::StoreSetting(int index, const QString &value)
{
    QString *const fields[] = {&m_window.str_birght, &m_window.str_contarst, &m_window.str_sharp,
                               &m_window.str_exposure, &m_window.str_twovaual};
    if (index >= 0 && index < 5)
        *fields[index] = value;
}

QWidget *QuorvelExtrasHost::LiveView() const
{
    return m_liveView;
}
