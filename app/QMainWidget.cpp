#include "QMainWidget.h"

#include "BuildTraits.h"
#include "OvInterface.h"
#include "OvVideoDevice.h"
#include "QDirectoryWidget.h"
#include "QFullSrnMark.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QSnapWidget.h"
#include "Quorvel.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "QWinMarkToolBar.h"
#include "StillImageEditor.h"
#include "ViewMode.h"
#include "ViewType.h"
#include "WindowParts.h"
#include "WindowStrategy.h"

#include <QAction>
#include <QPainter>


QMainWidget::QMainWidget(Quorvel *window, OvInterface &ov, const WindowParts &parts)
    : QWidget(window)
    , m_wnd(window)
    , m_parts(parts)
    , m_stillEditor(std::make_unique<StillImageEditor>())
{
    // The page's device seam is a child of the switcher, so it outlives the page deleted below.
    VideoDevice *device = new OvVideoDevice(&ov, this);
    videoPage = new QVideoWidget(this, device, m_wnd ? m_wnd->GetVideoHost() : nullptr, m_wnd,
                                 m_wnd ? m_wnd->GetVideoPageParts() : VideoPageParts::usb());
    videoPage->show();
    presentPage = new QVisualizer(this, m_wnd ? m_wnd->GetCompareHost() : nullptr, m_wnd);
    presentPage->hide();
    // The main window is always the parent: it is the browser's host.
    Q_ASSERT(m_wnd);
    directoryPage = new QDirectoryWidget(m_wnd->GetBrowserHost(), *m_stillEditor, this);
    directoryPage->hide();
    recorderFrame = new QScreenRecRect(nullptr);
    recorderFrame->hide();
    if (Quorvel *w = m_wnd) {
        recorderFrame->SetSettingsSource([w] {
            return QScreenRecRect::RecordSettings{w->audioSel, w->Values().compression, quint32(w->winId()),
                                                  w->WorkFolder()};
        });
        // Its buttons stay clear of the wheel and the palette, which lie above it.
        recorderFrame->SetKeepClear([&parts] {
            QRegion bars;
            for (const QWidget *bar :
                 {static_cast<QWidget *>(parts.Wheel()), static_cast<QWidget *>(parts.MarkToolBar())}) {
                if (!bar || !bar->isVisible())
                    continue;
                const QRect g = bar->geometry();
                // The box around what the bar shows: a button in the corner beside the round
                // wheel would still look covered by it.
                bars |= bar->mask().isEmpty() ? g : bar->mask().boundingRect().translated(g.topLeft());
            }
            return bars;
        });
        // The menu's recording entry follows the frame; cancelling gives back what showing
        // the frame took away.
        connect(recorderFrame, &QScreenRecRect::RecordStarted, this, [&parts] {
            if (QNavigationWidget *wheel = parts.Wheel())
                wheel->UpdateMenuText();
        });
        connect(recorderFrame, &QScreenRecRect::Cancelled, this, [&parts] {
            QNavigationWidget *wheel = parts.Wheel();
            if (!wheel)
                return;
            wheel->GetAction(QNavigationWidget::Setting)->setEnabled(true);
            wheel->EnableChangeDev(wheel->m_recording == 0);
        });
    }
    snapPage = new QSnapWidget(nullptr, device, [this, &ov] {
        QSnapWidget::CaptureValues v;
        if (videoPage) {
            const CaptureRegion region = videoPage->GetVideoShow()->GetCaptureRegion();
            v.crop = region.mode == ViewMode::Select;
            v.selection = region.selection;
        }
        if (m_wnd) {
            const WindowValues &values = m_wnd->Values();
            v.deskew = values.autoCrop.load();
            // A link whose page shows the camera's orientation drags the picture that way too.
            v.angle = ov.LinkCapabilities().pageRotation ? values.viewAngle.Whole() : 0;
            v.format = Quorvel::GetFormatName(values.imageFormat);
        }
        return v;
    });
    snapPage->hide();
    if (m_wnd)
        m_wnd->PublishRoutes(this);
}

QMainWidget::~QMainWidget()
{
    // The main window has closed the routes to these pages before.
    delete presentPage;
    presentPage = nullptr;
    delete videoPage;
    videoPage = nullptr;
    delete directoryPage;
    directoryPage = nullptr;
    delete recorderFrame;
    recorderFrame = nullptr;
    delete snapPage;
    snapPage = nullptr;
}

void QMainWidget::ResizePages(const QRect &geometry)
{
    if (videoPage)
        videoPage->LayoutPopups(geometry);
    if (presentPage)
        presentPage->SetViewRect(geometry);
    if (directoryPage)
        directoryPage->setViewRect(geometry);
}

void QMainWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const QColor background = BuildTraits::current().switcherBackground;
    if (background.isValid())
        painter.fillRect(rect(), background);
}

void QMainWidget::resizeEvent(QResizeEvent *)
{
    // The pages cover the switcher whole: a strip left of them would show its background
    // (the Wi-Fi program's green) along the screen's edges.
    const QRect r = rect();
    videoPage->setGeometry(r);
    directoryPage->setGeometry(r);
    presentPage->setGeometry(r);
}

void QMainWidget::PageShown(ViewType viewType)
{
    if (m_wnd)
        m_wnd->Strategy().PageShown(viewType);
}

void QMainWidget::hideViewer()
{
    // The viewer is a child of the main window over every page: a page shown under it
    // could not be reached.
    if (directoryPage)
        directoryPage->hideViewer();
}

void QMainWidget::hideScreenMark()
{
    if (QFullSrnMark *mark = m_parts.ScreenMark())
        mark->hide();
}

void QMainWidget::ShowWheel()
{
    if (QNavigationWidget *wheel = m_parts.Wheel())
        wheel->show();
}

void QMainWidget::setMainWindowVisible(bool visible)
{
    if (m_wnd)
        m_wnd->setVisible(visible);
}

void QMainWidget::switchToPresent()
{
    snapPage->SetActive(false);
    snapPage->hide();
    videoPage->hide();
    directoryPage->hide();
    recorderFrame->hide();
    hideViewer();
    hideScreenMark();
    setMainWindowVisible(true);
    presentPage->show();
    PageShown(ViewType::Comparison);
}

void QMainWidget::switchToVideo()
{
    snapPage->SetActive(false);
    snapPage->hide();
    directoryPage->hide();
    presentPage->hide();
    recorderFrame->hide();
    hideViewer();
    hideScreenMark();
    setMainWindowVisible(true);
    videoPage->show();
    PageShown(ViewType::Video);
}

void QMainWidget::switchToSnap()
{
    snapPage->SetActive(true);
    snapPage->show();
    setMainWindowVisible(false);
    directoryPage->hide();
    presentPage->hide();
    hideViewer();
    hideScreenMark();
    recorderFrame->hide();
    ShowWheel();
    PageShown(ViewType::Snap);
}

void QMainWidget::switchToDirectory()
{
    snapPage->SetActive(false);
    snapPage->hide();
    videoPage->hide();
    presentPage->hide();
    recorderFrame->hide();
    hideViewer();
    // The program's part shows the main window (the USB one here; the Wi-Fi window has shown
    // itself maximised before it switched).
    directoryPage->show();
    PageShown(ViewType::Directory);
}

void QMainWidget::switchToDesktop()
{
    snapPage->SetActive(false);
    snapPage->hide();
    presentPage->hide();
    recorderFrame->hide();
    videoPage->hide();
    setMainWindowVisible(false);
    ShowWheel();
    PageShown(ViewType::Desktop);
}

void QMainWidget::switchToRec()
{
    if (recorderFrame)
        recorderFrame->show();
}
