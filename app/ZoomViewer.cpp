#include "ZoomViewer.h"

#include "ProgramPaths.h"
#include "qimagePrintWidget.h"
#include "ScratchFile.h"
#include "ScreenMetrics.h"
#include "UiServices.h"

#include <QWidget>

#include <memory>

ZoomViewer::ZoomViewer() = default;
ZoomViewer::~ZoomViewer() = default;

void ZoomViewer::Toggle(const std::function<void(const QString &)> &takeSnapshot)
{
    if (!m_backdrop) {
        m_backdrop = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint | Qt::SubWindow);
        m_backdrop->setGeometry(GetScreenRect());
    }
    if (!m_picture) {
        auto *viewer = new qimagePrintWidget();
        m_picture.reset(viewer);
        viewer->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
        // A picture left from an earlier run must not pass for this capture if it comes late;
        // the viewer keeps the picture in memory, so the file goes once it is read (or the
        // viewer is gone before).
        auto scratch = std::make_shared<const ScratchFile>(ProgramPaths::DataFolder(), QStringLiteral("1111.jpg"));
        if (!scratch->path().isEmpty())
            takeSnapshot(scratch->path());
        UiServices::instance().sleep(std::chrono::milliseconds(500));
        viewer->loadImage(scratch->path(), [scratch]() mutable { scratch.reset(); });
    }
    if (m_backdrop->isHidden()) {
        m_backdrop->show();
        m_picture->hide();
    } else {
        m_backdrop->hide();
        m_picture->show();
    }
}

void ZoomViewer::Hide()
{
    if (m_backdrop)
        m_backdrop->hide();
    if (m_picture)
        m_picture->hide();
}
