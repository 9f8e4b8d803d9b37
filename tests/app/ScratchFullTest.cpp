// The scratch folder on a disk that is full while the pictures folder has room: the frozen
// picture's snapshot and text recognition, frozen or live, each say that the scratch folder is
// full, and nothing is kept, broken or whole. The disk is a small tmpfs of the test's own
// (ScratchDisk.h), filled to the last byte.
#include "CommandIds.h"
#include "EventWait.h"
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "MainWindowFixture.h"
#include "OvInterface.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "ScratchDisk.h"
#include "TempFolder.h"

#include <QDir>

namespace {

class ScratchFull : public MainWindowFixture
{
protected:
    void SetUp() override
    {
        MainWindowFixture::SetUp();
        disk = qEnvironmentVariable("LUMARO_SCRATCH_DISK");
        if (disk.isEmpty())
            GTEST_SKIP() << "no disk of the test's own: the system allows no mount namespace";
        // The process's scratch folder is made once, on the first use: on the small disk.
        const QByteArray tmp = qgetenv("TMPDIR");
        qputenv("TMPDIR", QFile::encodeName(disk));
        scratch = TempFolder::Path();
        qputenv("TMPDIR", tmp);
        ASSERT_TRUE(scratch.startsWith(disk + QLatin1Char('/'))) << scratch.toStdString();
    }
    QStringList ScratchFiles() const
    {
        return QDir(scratch).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    }

    QString disk;
    QString scratch;
    FakeUiServices ui;
};

TEST_F(ScratchFull, EachPictureTheScratchFolderCannotTakeIsToldAndNothingIsKept)
{
    ov = std::make_unique<OvInterface>();
    Quorvel &w = Make();
    w.setGeometry(0, 0, 1024, 768);
    w.show();
    QVideoWidget *page = w.Pages()->videoPage;
    QVideoShowWidget *live = page->GetVideoShow();
    const auto freshFrames = [&] {
        const int before = live->FrameCount();
        return waitFor([&] { return live->FrameCount() > before + 2; });
    };
    ASSERT_TRUE(freshFrames()) << "the demo camera's frames";
    const QStringList scratchBefore = ScratchFiles();
    const QString said = ScratchFullText(scratch);

    const struct {
        const char *what;
        bool frozen;
        int command;
    } cases[] = {
        {"snapshot of the frozen picture", true, CommandIds::Scan},
        {"recognition of the frozen picture", true, CommandIds::Ocr},
        {"recognition of the live picture", false, CommandIds::Ocr},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        ui.calls.clear();
        {
            const scratchdisk::Filler full(disk.toStdString());
            ASSERT_TRUE(full.Full());
            if (c.frozen)
                page->HandleBtnInd(CommandIds::PausePreview); // its picture finds no room
            page->HandleBtnInd(c.command);
            ASSERT_TRUE(waitFor([&] { return !ui.callsOf(FakeUiServices::Kind::Message).empty(); }))
                << "nothing was said";
        }
        const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_EQ(messages[0].text.toStdString(), said.toStdString());
        EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::SaveFile).empty()) << "recognition went on without its picture";
        EXPECT_EQ(ScratchFiles(), scratchBefore) << "a picture, whole or cut, was kept";
        EXPECT_TRUE(QDir(w.WorkFolder()).entryList(QDir::Files).isEmpty()) << "a picture reached the pictures folder";
        if (c.frozen) {
            page->HandleBtnInd(CommandIds::PausePreview);
            ASSERT_TRUE(freshFrames()) << "the preview did not come back";
        }
    }

    // With room again, recognition asks for its document's name.
    ui.calls.clear();
    page->HandleBtnInd(CommandIds::Ocr);
    EXPECT_TRUE(waitFor([&] { return !ui.callsOf(FakeUiServices::Kind::SaveFile).empty(); }));
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Message).empty());
}

} // namespace
