// The video page inside the main window: its commands reach the window's state through
// the window's host, and captures on camera threads see the live view's mode and selection.
#include "EventWait.h"
#include "FailureTexts.h"
#include "FrameRouter.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "MainWindowFixture.h"
#include "QAboutDialog.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QFullSrnMark.h"
#include "QWinMarkToolBar.h"
#include "CommandIds.h"
#include "CompareHost.h"
#include "VideoHost.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QuorvelHost.h"

#include <QApplication>
#include <QDir>
#include <QImage>

#include <functional>
#include <thread>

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
        w.EditValues().viewAngle.Set(c.start);
        page->HandleBtnInd(c.id);
        EXPECT_FLOAT_EQ(w.Values().viewAngle.Degrees(), c.expected) << c.start << " + " << c.id;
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

    // What the device interface reads: the window's frame sink.
    const FrameSink &sink = w.Router();
    EXPECT_FALSE(sink.LiveCaptureValues().rectSelect);

    page->HandleBtnInd(CommandIds::RectSelect);
    const QPoint origin = view->GetImageRect().topLeft();
    view->SetSelectRect(origin + QPoint(20, 20), origin + QPoint(220, 120));
    const FrameSink::CaptureValues on = sink.LiveCaptureValues();
    EXPECT_TRUE(on.rectSelect);
    EXPECT_FALSE(on.selection.isEmpty());
    EXPECT_EQ(on.selection, view->GetSelectRect());

    page->HandleBtnInd(CommandIds::RectSelect);
    EXPECT_FALSE(sink.LiveCaptureValues().rectSelect);
}

// The page the device interface processes frames by is the window's own, read through the
// window's frame sink: its values, its turn command and its page switch.
TEST_F(VideoHostWiring, TheFrameSinkReadsThePageTheWindowKeeps)
{
    Quorvel &w = Make();
    const FrameSink &sink = w.Router();
    for (const bool on : {true, false}) {
        w.EditValues().paused = on;
        w.EditValues().noBackground = !on;
        w.EditValues().autoCrop = on;
        EXPECT_EQ(sink.paused(), on);
        EXPECT_EQ(sink.noBackground(), !on);
        EXPECT_EQ(sink.LiveCaptureValues().autoCrop, on);
    }
    w.Pages()->videoPage->HandleBtnInd(CommandIds::RotateRight90);
    EXPECT_EQ(sink.LiveCaptureValues().viewAngle, 90.0);
    w.switchToSnap();
    EXPECT_EQ(sink.m_CurViewType(), ViewType::Snap);
    w.switchToVideo();
    EXPECT_EQ(sink.m_CurViewType(), ViewType::Video);
}

// A camera's button sends its command from the camera library's thread; the command runs on
// the GUI thread, where the page and its bars live.
TEST_F(VideoHostWiring, CameraButtonCommandsRunOnTheGuiThread)
{
    Quorvel &w = Make();
    QuorvelHost host(w, w.Parts());
    std::thread camera([&] {
        host.PostBtClick(CommandIds::RotateRight90);
        host.PostBtClick(CommandIds::RotateRight90);
    });
    camera.join();
    EXPECT_EQ(w.Values().viewAngle.Degrees(), 0.0f) << "nothing ran on the camera thread";
    EXPECT_TRUE(waitFor([&] { return w.Values().viewAngle.Degrees() == 180.0f; }));
}

// What recording tells the user reaches them in the program's words: the failures as
// messages, the saved file as the modal box naming it.
TEST_F(VideoHostWiring, RecordingNoticesShowTheProgramsTexts)
{
    ParseLangXml((qEnvironmentVariable("LUMARO_SOURCE_DIR") + "/res/lang/lang.xml").toUtf8());
    ASSERT_EQ(SelectLanguage("1"), 1);
    FakeUiServices ui;
    Quorvel &w = Make();
    QuorvelHost host(w, w.Parts());
    const QString path = program.filePath(QStringLiteral("lesson.mp4"));

    host.RecordCannotStart(path, RecordStartCause::NameRefused);
    host.RecordStopped(1, path);
    host.RecordStopped(2, path);
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 3u);
    for (const auto &m : messages)
        EXPECT_EQ(m.title, GetLangString("STRING_TITLE"));
    EXPECT_EQ(messages[0].text, RecordCannotStartText(path, RecordStartCause::NameRefused))
        << "the failure, its cause and the place, not texts glued";
    EXPECT_EQ(messages[1].text, RecordStoppedText(1, path));
    EXPECT_EQ(messages[2].text, RecordStoppedText(2, path));
    EXPECT_NE(messages[1].text, messages[2].text) << "a full disk is said as such";

    const auto savedBox = [] {
        QAboutDialog *found = nullptr;
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *box = qobject_cast<QAboutDialog *>(top); box && box->isVisible())
                found = box;
        return found;
    };
    ASSERT_EQ(savedBox(), nullptr);
    host.RecordSaved(path);
    QAboutDialog *box = savedBox();
    ASSERT_NE(box, nullptr);
    // In the chosen language (English here), as every other text.
    EXPECT_EQ(box->GetText(), GetLangString("STRING_FileSaveTo") + path);
    EXPECT_TRUE(box->isModal());
    ResetLanguagesForTest();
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
        w.MarkToolBar()->SetCurBtnID(CommandIds::MarkPen1);
        w.MarkToolBar()->SetCurToolID(CommandIds::MarkPen1);
        w.switchToDesktop();
        links[i](w.picturePath, QString()); // the folder link
        EXPECT_EQ(w.State().m_CurViewType.load(), ViewType::Directory);
        EXPECT_EQ(w.MarkToolBar()->GetCurToolID(), CommandIds::MarkSelect);
        EXPECT_TRUE(w.ScreenMark()->InputLayer().isHidden());
        const QFullSrcnImageView *made = w.Pages()->directoryPage->madeViewer();
        EXPECT_FALSE(made && made->isVisible());
        w.show();
        links[i](w.picturePath, file); // the picture link
        QFullSrcnImageView *viewer = w.Pages()->directoryPage->madeViewer();
        ASSERT_NE(viewer, nullptr);
        EXPECT_TRUE(viewer->isVisible());
        EXPECT_TRUE(waitFor([viewer] { return !viewer->isLoading(); }));
        EXPECT_TRUE(viewer->isLoaded());
        EXPECT_EQ(viewer->path(), file);
    }
}

} // namespace
