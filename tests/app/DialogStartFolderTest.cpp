// Every save and open dialog of the main window starts in the pictures folder of the
// settings, never in the program's working folder.
#include "CommandIds.h"
#include "EventWait.h"
#include "FakeUiServices.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QConstrastSigWidget.h"
#include "QDirectoryWidget.h"
#include "QFullSrcnImageView.h"
#include "QNavigationWidget.h"
#include "QScreenRecRect.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"

#include <QDir>
#include <QImage>

#include <functional>

namespace {

class DialogStartFolder : public MainWindowFixture
{
protected:
    FakeUiServices ui;
};

TEST_F(DialogStartFolder, EveryDialogStartsInThePicturesFolder)
{
    ov = std::make_unique<OvInterface>();
    Quorvel &w = Make();
    const QString pictures = program.filePath(QStringLiteral("class 7b"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    w.picturePath = pictures + QStringLiteral("/"); // as typed in the settings
    w.setGeometry(0, 0, 1024, 768);
    w.show();
    QVideoShowWidget *live = w.Pages()->videoPage->GetVideoShow();
    ASSERT_TRUE(waitFor([&] { return live->FrameCount() > 3; })) << "the demo camera's frames";
    QImage picture(64, 48, QImage::Format_RGB888);
    picture.fill(Qt::darkCyan);
    const QString file = QDir(pictures).filePath(QStringLiteral("board.png"));
    ASSERT_TRUE(picture.save(file));

    using Kind = FakeUiServices::Kind;
    const struct {
        const char *dialog;
        Kind kind;
        std::function<void()> open;
    } dialogs[] = {
        {"text recognition", Kind::SaveFile, [&] { w.Pages()->videoPage->HandleBtnInd(CommandIds::Ocr); }},
        {"recognition of a picture file", Kind::SaveFile, [&] { w.Pages()->directoryPage->onThumbOcr(file); }},
        {"camera recording", Kind::SaveFile, [&] { w.Wheel()->onVideoRec(); }},
        {"screen recording", Kind::SaveFile, [&] { w.Pages()->recorderFrame->StartScreenRecord(); }},
        {"viewer's save", Kind::SaveFile,
         [&] {
             QFullSrcnImageView *viewer = w.Pages()->directoryPage->viewer();
             viewer->setImage(file);
             viewer->doRotateLeft();
             viewer->doSave();
             viewer->hide();
         }},
        {"picture for a comparison pane", Kind::OpenFile,
         [&] {
             w.switchToPresent();
             w.Pages()->presentPage->SetPaneCount(1);
             w.Pages()->presentPage->ChangePaneCount();
             ASSERT_FALSE(w.Pages()->presentPage->Panes().isEmpty());
             w.Pages()->presentPage->Panes().first()->HandleBtnInd(CommandIds::OpenPicture);
         }},
    };
    for (const auto &d : dialogs) {
        SCOPED_TRACE(d.dialog);
        ui.calls.clear();
        d.open(); // the fake cancels the dialog
        const auto asked = ui.callsOf(d.kind);
        ASSERT_EQ(asked.size(), 1u);
        EXPECT_EQ(QDir::cleanPath(asked[0].text), QDir::cleanPath(pictures));
        EXPECT_NE(QDir::cleanPath(asked[0].text), QDir::cleanPath(QDir::currentPath()));
    }
}

} // namespace
