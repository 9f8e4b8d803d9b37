// Every save and open dialog of the main window starts in the pictures folder of the
// settings, never in the program's working folder.
#include "BuildTraits.h"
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
#include "ScopedHome.h"

#include <QDir>
#include <QFileInfo>
#include <QImage>

#include <functional>

namespace {

class DialogStartFolder : public MainWindowFixture
{
protected:
    // Opens every save and open dialog of the window once (the fake cancels each) and checks
    // that each starts in `pictures`, a folder that is there when it opens. `file` is a
    // picture in it for the dialogs that act on one.
    void EveryDialogStartsIn(Quorvel &w, const QString &pictures, const QString &file)
    {
        using Kind = FakeUiServices::Kind;
        const struct {
            const char *dialog;
            Kind kind;
            std::function<void()> open;
        } dialogs[] = {
            {"text recognition", Kind::SaveFile,
             [&] {
                 // The dialog follows the next frame's picture.
                 w.Pages()->videoPage->HandleBtnInd(CommandIds::Ocr);
                 waitFor([&] { return !ui.callsOf(Kind::SaveFile).empty() || !ui.callsOf(Kind::Message).empty(); });
             }},
            {"recognition of a picture file", Kind::SaveFile, [&] { w.Pages()->directoryPage->onThumbOcr(file); }},
            {"camera recording", Kind::SaveFile, [&] { w.Wheel()->onVideoRec(); }},
            {"screen recording", Kind::SaveFile, [&] { w.Pages()->recorderFrame->StartScreenRecord(); }},
            {"viewer's save", Kind::SaveFile,
             [&] {
                 QFullSrcnImageView *viewer = w.Pages()->directoryPage->viewer();
                 viewer->setImage(file);
                 waitFor([viewer] { return !viewer->isLoading(); });
                 viewer->doRotateLeft();
                 viewer->doSave(); // made once the editor's image is there
                 waitFor([viewer] { return !viewer->isLoading(); });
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
            for (const auto &m : ui.callsOf(Kind::Message))
                ADD_FAILURE() << "said: " << m.text.toStdString();
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(QDir::cleanPath(asked[0].text).toStdString(), QDir::cleanPath(pictures).toStdString());
            EXPECT_NE(QDir::cleanPath(asked[0].text), QDir::cleanPath(QDir::currentPath()));
            // A start folder that is not there opens the dialog in the working folder.
            EXPECT_TRUE(QFileInfo(asked[0].text).isDir());
        }
    }
    // Waits for the live view's first frames, which the recognition dialog needs.
    static bool LiveFrames(Quorvel &w)
    {
        w.setGeometry(0, 0, 1024, 768);
        w.show();
        QVideoShowWidget *live = w.Pages()->videoPage->GetVideoShow();
        return waitFor([&] { return live->FrameCount() > 3; });
    }
    static QString PictureIn(const QString &folder)
    {
        QImage picture(64, 48, QImage::Format_RGB888);
        picture.fill(Qt::darkCyan);
        const QString file = QDir(folder).filePath(QStringLiteral("board.png"));
        return picture.save(file) ? file : QString();
    }

    FakeUiServices ui;
};

TEST_F(DialogStartFolder, EveryDialogStartsInThePicturesFolder)
{
    ov = std::make_unique<OvInterface>();
    Quorvel &w = Make();
    const QString pictures = program.filePath(QStringLiteral("class 7b"));
    ASSERT_TRUE(QDir().mkpath(pictures));
    w.picturePath = pictures + QStringLiteral("/"); // as typed in the settings
    ASSERT_TRUE(LiveFrames(w)) << "the demo camera's frames";
    const QString file = PictureIn(pictures);
    ASSERT_FALSE(file.isEmpty());
    EveryDialogStartsIn(w, pictures, file);
}

// A new user's first start: no settings, no Documents folder. The program's pictures folder
// under Documents is made, open to the user only, before anything asks for it.
TEST_F(DialogStartFolder, AFreshAccountGetsItsPicturesFolderAndEveryDialogStartsThere)
{
    const struct {
        const char *program;
        BuildTraits traits;
        const char *folder;
    } programs[] = {{"usb", BuildTraits::usb(), "ovard files"}, {"wifi", BuildTraits::wifi(), "telvo files"}};
    for (const auto &p : programs) {
        SCOPED_TRACE(p.program);
        const BuildTraits::TestGuard traits(p.traits);
        const QString fresh = program.filePath(QStringLiteral("fresh-%1").arg(QLatin1String(p.program)));
        const ScopedHome account(fresh);
        ProgramPaths::SetConfigFolderOverride(fresh + QStringLiteral("/.config/Lumaro")); // no settings yet
        ASSERT_FALSE(QFileInfo::exists(fresh + QStringLiteral("/Documents")));
        ov = std::make_unique<OvInterface>();
        window = std::make_unique<Quorvel>(*ov, &slot, std::make_unique<UsbWindowStrategy>(*ov));
        Quorvel &w = *window;
        const QString pictures = fresh + QStringLiteral("/Documents/") + QLatin1String(p.folder);
        EXPECT_EQ(QDir::cleanPath(w.picturePath).toStdString(), pictures.toStdString());
        ASSERT_TRUE(QFileInfo(pictures).isDir()) << "no pictures folder after the start";
        for (const QString &made : {fresh + QStringLiteral("/Documents"), pictures})
            EXPECT_EQ(QFileInfo(made).permissions() & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup
                                                      | QFile::ReadOther | QFile::WriteOther | QFile::ExeOther),
                      QFile::Permissions())
                << made.toStdString() << " is open to others";
        ASSERT_TRUE(LiveFrames(w)) << "the demo camera's frames";
        const QString file = PictureIn(pictures);
        ASSERT_FALSE(file.isEmpty());
        EveryDialogStartsIn(w, pictures, file);
        window.reset();
        ov.reset();
    }
}

} // namespace
