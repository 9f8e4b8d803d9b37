/*
 * Serves the assistant-camera window and the camera property panel from the same main window. The
 * first asks where and in which format to save and whether a pane already shows a camera; the
 * second writes its exposure state and setting texts straight into the window's fields. Nothing is
 * saved to disk here.
 */
#include "QuorvelExtrasHost.h"

#include "QConstrastSigWidget.h"
#include "QNavigationWidget.h"
#include "QVideoShowWidget.h"
#include "QVisualizer.h"
#include "Quorvel.h"
#include "WindowParts.h"

#include <QAction>

QString QuorvelExtrasHost::PictureFolder() const { return m_window.WorkFolder(); }
QString QuorvelExtrasHost::FormatName() const { return Quorvel::GetFormatName(m_window.Values().imageFormat); }

bool QuorvelExtrasHost::PaneShowsModel(const QString &modelId) const
{
    const QVisualizer *comparison = m_parts.ComparisonPage();
    if (!comparison)
        return false;
    for (QConstrastSigWidget *pane : comparison->Panes()) {
        QVideoShowWidget *view = pane->GetVideoShow();
        // An inactive view does not count even if its name matches. The whole name is compared
        // without regard to case: "AB12" matches "ab12" but not "ab123".
        if (view->IsActive() && view->DevName().compare(modelId, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

QWidget *QuorvelExtrasHost::MainWindow() const { return &m_window; }

bool QuorvelExtrasHost::ExposureUsable() const { return m_window.Values().exposureUsable[1]; }
// The getter above reads the same element 1, so the two must change together.
void QuorvelExtrasHost::SetExposureUsable(bool on) { m_window.EditValues().exposureUsable[1] = on; }

void QuorvelExtrasHost::EnableAutoExposureEntry()
{
    QNavigationWidget *wheel = m_parts.Wheel();
    if (!wheel)
        return;
    if (QAction *entry = wheel->GetAction(QNavigationWidget::AutoExposureAct)) {
        entry->setEnabled(true);
        // setChecked emits toggled but not triggered, so a handler connected to triggered does not
        // run from here.
        entry->setChecked(true);
    }
}

void QuorvelExtrasHost::StoreSetting(int index, const QString &value)
{
    // The caller's index is the position in this table, so the order must not change: 0 stores
    // into str_birght and 4 into str_twovaual.
    QString *const fields[] = {&m_window.str_birght, &m_window.str_contarst, &m_window.str_sharp,
                               &m_window.str_exposure, &m_window.str_twovaual};
    // An index such as -1 or 5 is dropped without notice; the bound must grow with the table.
    if (index >= 0 && index < 5)
        *fields[index] = value;
}

QWidget *QuorvelExtrasHost::LiveView() const
{
    return m_parts.LiveView();
}
