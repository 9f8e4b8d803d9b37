// The video page inside the main window: its commands reach the window's state through
// the window's host, and captures on camera threads see the live view's mode and selection.
#include "MainWindowFixture.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QFullSrnMark.h"
#include "QWinMarkToolBar.h"
#include "CompareHost.h"
#include "VideoHost.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QuorvelHost.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <functional>

namespace {

using VideoHostWiring = MainWindowFixture;

TEST_F(VideoHostWiring, RotateCommandsTurnTheWindowsAngleWithinOneTurn)
{
    Quorvel &w = Make();
    QVideoWidget *page = w.Pages()->videoPage;
    ASSERT_NE(page, nullptr);
    struct Case {
        float start;
        int id;
        float expected;
    };
    for (const Case c : {Case{0, 41, 90}, Case{90, 40, 0}, Case{0, 40, -90}, Case{270, 41, 360},
                         Case{360, 41, 90}, Case{-360, 40, -90}}) {
        w.Values().viewAngle = c.start;
        page->HandleBtnInd(c.id);
        EXPECT_FLOAT_EQ(w.Values().viewAngle.load(), c.expected) << c.start << " + " << c.id;
    }
}

TEST_F(VideoHostWiring, CaptureValuesFollowTheLiveViewsSelectMode)
{
    Quorvel &w = Make();
    w.resize(1000, 700);
    w.show();
    QVideoWidget *page = w.Pages()->videoPage;
    QVideoShowWidget *view = page->GetVideoShow();
    QImage frame(800, 600, QImage::Format_RGB32);
    frame.fill(Qt::gray);
    view->setImage(frame);
    for (int i = 0; i < 20 && !view->IsLaidOut(); ++i)
        QApplication::processEvents();
    ASSERT_TRUE(view->IsLaidOut());

    QuorvelHost host(w, w.Parts());
    EXPECT_FALSE(host.LiveCaptureValues().rectSelect);

    page->HandleBtnInd(50);
    const QPoint origin = view->GetImageRect().topLeft();
    view->SetSelectRect(origin + QPoint(20, 20), origin + QPoint(220, 120));
    const OvHost::CaptureValues on = host.LiveCaptureValues();
    EXPECT_TRUE(on.rectSelect);
    EXPECT_FALSE(on.selection.isEmpty());
    EXPECT_EQ(on.selection, view->GetSelectRect());

    page->HandleBtnInd(50);
    EXPECT_FALSE(host.LiveCaptureValues().rectSelect);
}

// The snapshot tip's links on the video page and on a comparison pane.
TEST_F(VideoHostWiring, TipLinksOpenTheDirectoryPageAndThePictureInTheViewerOnTheSelectTool)
{
    Quorvel &w = Make();
    QDir().mkpath(w.picturePath);
    const QString file = QDir(w.picturePath).filePath(QStringLiteral("snap.png"));
    QImage picture(320, 200, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(file));
    const std::function<void(const QString &, const QString &)> links[] = {
        [&](const QString &folder, const QString &f) { w.GetVideoHost()->OpenInDirectoryPage(folder, f); },
        [&](const QString &folder, const QString &f) { w.GetCompareHost()->OpenInDirectoryPage(folder, f); },
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(i == 0 ? "video page" : "comparison pane");
        w.Pages()->directoryPage->hideViewer();
        w.hide();
        // Drawing on the desktop when the link is taken.
        w.MarkToolBar()->SetCurBtnID(122);
        w.MarkToolBar()->SetCurToolID(122);
        w.switchToDesktop();
        links[i](w.picturePath, QString()); // the folder link
        EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Directory);
        EXPECT_EQ(w.MarkToolBar()->GetCurToolID(), 121);
        EXPECT_TRUE(w.ScreenMark()->InputLayer().isHidden());
        const QFullSrcnImageView *made = w.Pages()->directoryPage->madeViewer();
        EXPECT_FALSE(made && made->isVisible());
        w.show();
        links[i](w.picturePath, file); // the picture link
        QFullSrcnImageView *viewer = w.Pages()->directoryPage->madeViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(viewer->isLoaded());
        EXPECT_EQ(viewer->path(), file);
    }
}

} // namespace
