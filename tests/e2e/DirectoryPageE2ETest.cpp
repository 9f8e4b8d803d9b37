// The directory page of both programs as a user meets it, on a private screen under a window
// manager with and without a compositor: a snapshot just taken is listed with its thumbnail;
// copied without the thumbnail library, the page says so where the thumbnails go. Judged from
// screenshots (kept in LUMARO_SHOT_DIR) and the OCR tool. Every process started here is stopped
// by its pid.

#include "BottomBarButton.h"
#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "LivePicture.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"
#include "WifiBarButton.h"
#include "WifiSnapTip.h"

#include <QImage>
#include <QImageReader>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// A pixel of a picture rather than of the page, its placeholders or its texts: coloured.
bool Coloured(QColor c)
{
    return std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 40;
}

class DirectoryPageE2E : public ProgramWalk
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ProgramWalk::SetUp());
        StartWifiProgramsCamera();
    }

    QImage Shot(const QString &name)
    {
        return KeptShot(QStringLiteral("directory-page-%1-%2-%3.png")
                            .arg(Wifi() ? QLatin1String("wifi") : QLatin1String("usb"),
                                 Composited() ? QLatin1String("composited") : QLatin1String("plain"), name),
                        *box, env);
    }

    // Where the page puts its thumbnails: right of the tree, below the folder's header line.
    QRect ThumbnailArea() const { return windows.main.adjusted(301, 24, 0, 0); }
    // The folder tree's white ground, below its header and root item: no other page shows it.
    bool TreeShows(const QImage &screen) const
    {
        const QRect ground(windows.main.topLeft() + QPoint(10, 80), QSize(280, 180));
        return CountPixels(screen, ground, [](QColor c) { return c.lightness() > 245; }) > ground.width() * ground.height() * 9 / 10;
    }

    // The directory sector of the wheel, clicked again (at most three times) until `shown` holds.
    bool OpenDirectoryPage(const std::function<bool()> &shown, std::chrono::seconds bound = 30s)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            Click(windows.wheel.topLeft() + WheelSector(CommandIds::NavFile).center(), env);
            Xdotool({QStringLiteral("mousemove"), QStringLiteral("2"), QString::number(windows.main.center().y())}, env);
            if (Poll(shown, bound))
                return true;
        }
        return false;
    }

    std::optional<QPoint> SnapshotButton() const
    {
        return Wifi() ? std::optional<QPoint>(WifiBarButton(windows.main, 870))
                      : BottomBarButton(windows.main, CommandIds::Scan);
    }

    // The program's own words in a part of the screen, through the OCR tool (one thread: the
    // tool's spinning workers stall a loaded machine).
    QString Read(const QImage &screen, const QRect &part)
    {
        const QString file = box->FilePath(QStringLiteral("read.png"));
        screen.copy(part).scaled(part.size() * 3, Qt::IgnoreAspectRatio, Qt::SmoothTransformation).save(file);
        QProcessEnvironment tool = QProcessEnvironment::systemEnvironment();
        tool.insert(QStringLiteral("OMP_THREAD_LIMIT"), QStringLiteral("1"));
        return RunTool(QStringLiteral("tesseract"), {file, QStringLiteral("stdout"), QStringLiteral("--psm"), QStringLiteral("6")},
                       tool, 60s)
            .simplified();
    }

};

TEST_P(DirectoryPageE2E, AMissingThumbnailLibraryIsSaidWhereTheThumbnailsGo)
{
    ASSERT_FALSE(QFile::exists(box->program.filePath(QStringLiteral("libZelcor.so"))));
    ASSERT_NO_FATAL_FAILURE(Launch());
    QString read;
    const bool said = OpenDirectoryPage(
        [&] {
            const QImage screen = Shot(QStringLiteral("no-library"));
            read = TreeShows(screen) ? Read(screen, ThumbnailArea()) : QString();
            return read.contains(QStringLiteral("thumbnails cannot be shown"), Qt::CaseInsensitive)
                   && read.contains(QStringLiteral("libZelcor"), Qt::CaseInsensitive);
        },
        60s);
    EXPECT_TRUE(said) << "the page read: " << read.toStdString();
}

TEST_P(DirectoryPageE2E, ASnapshotJustTakenIsListedWithItsThumbnail)
{
    ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so"))) << "no thumbnail library beside the program";
    ASSERT_NO_FATAL_FAILURE(Launch());
    const QString live = box->FilePath(QStringLiteral("live.png"));
    ASSERT_TRUE(WaitForLivePicture(windows.main, live, env)) << "no camera picture";
    const auto button = SnapshotButton();
    ASSERT_TRUE(button.has_value());
    const QStringList before = Pictures(box->home);
    QString saved;
    for (int attempt = 0; attempt < 3 && saved.isEmpty(); ++attempt) {
        Click(*button, env);
        Poll(
            [&] {
                for (const QString &f : Pictures(box->home))
                    if (!before.contains(f) && QImageReader(f).canRead())
                        saved = f;
                return !saved.isEmpty();
            },
            15s);
    }
    ASSERT_FALSE(saved.isEmpty()) << "no snapshot in the work folder";
    // The Wi-Fi program's tip holds the program's input until it is closed.
    if (Wifi())
        ASSERT_TRUE(DismissWifiSnapTip(pid, env)) << "no snapshot tip to close";

    // The work folder holds this one picture: its thumbnail is the first of the page.
    const QRect first(ThumbnailArea().topLeft(), QSize(160, 140));
    int coloured = 0;
    const bool listed = OpenDirectoryPage([&] {
        const QImage screen = Shot(QStringLiteral("snapshot"));
        coloured = CountPixels(screen, first, Coloured);
        return TreeShows(screen) && coloured > 128 * 72 / 4;
    });
    EXPECT_TRUE(listed) << saved.toStdString() << ": " << coloured << " coloured pixels where its thumbnail goes";
}

INSTANTIATE_TEST_SUITE_P(Usb, DirectoryPageE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Wifi, DirectoryPageE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
