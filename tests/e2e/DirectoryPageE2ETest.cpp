// The directory page of both programs as a user meets it, on a private screen under a window
// manager with and without a compositor: a snapshot just taken is listed with its thumbnail;
// copied without the thumbnail library, the page says so where the thumbnails go; a folder of
// 100,000 pictures is listed and scrolled from end to end while the program's resident memory
// stays within a fixed bound, and the program still ends when asked. Judged from screenshots
// (kept in LUMARO_SHOT_DIR), the OCR tool and the program's /proc status. Every process started
// here is stopped by its pid.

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
#include <QSettings>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

// The pictures of the large folder, and its last ten: colours seen nowhere else.
const QColor kFirst(17, 201, 143);
const QColor kLast(201, 47, 160);

// Resident memory the program holds once its thumbnails settled, whatever its folder holds: the
// program alone takes about 300 MB here, a hundred thousand entries and the kept thumbnails under
// 100 MB more.
constexpr long kResidentBoundKb = 450 * 1024;

bool Near(QColor c, QColor to)
{
    return std::abs(c.red() - to.red()) < 16 && std::abs(c.green() - to.green()) < 16
           && std::abs(c.blue() - to.blue()) < 16;
}

// A field of the program's status in kB (VmRSS now, VmHWM its peak); -1 when it is gone.
long StatusKb(qint64 pid, const QByteArray &key)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(key.size()).trimmed().split(' ').value(0).toLong();
    return -1;
}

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
        return WalkShot(QStringLiteral("directory-page"), name);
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

    // The work folder the program starts with, in the user's own settings.
    void UseWorkFolder(const QString &folder)
    {
        QSettings ini(box->home + QStringLiteral("/.config/Lumaro/Lumaro.ini"), QSettings::IniFormat);
        ini.setValue(QStringLiteral("/Picture/Path"), folder);
    }

    // count pictures of 640 x 480 in folder, hard links of a few: the last ten of colour last,
    // the others of colour first (a file takes at most 65000 names on ext4).
    bool MakeLargeFolder(const QString &folder, int count, QColor first, QColor last)
    {
        if (!QDir().mkpath(folder))
            return false;
        QStringList sources;
        for (int s = 0; s * 50000 < count; ++s)
            sources << box->FilePath(QStringLiteral("first%1.jpg").arg(s));
        sources << box->FilePath(QStringLiteral("last.jpg"));
        for (int s = 0; s < sources.size(); ++s) {
            QImage picture(640, 480, QImage::Format_RGB32);
            picture.fill(s + 1 == sources.size() ? last : first);
            if (!picture.save(sources[s], "JPG", 95))
                return false;
        }
        for (int i = 0; i < count; ++i) {
            const QString source = i >= count - 10 ? sources.last() : sources[i / 50000];
            const QString name = QStringLiteral("%1/snapshot_%2.jpg").arg(folder).arg(i, 6, 10, QLatin1Char('0'));
            if (::link(QFile::encodeName(source).constData(), QFile::encodeName(name).constData()) != 0)
                return false;
        }
        return true;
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

TEST_P(DirectoryPageE2E, AHundredThousandPicturesAreListedAndScrolledWithinAMemoryBound)
{
    ASSERT_TRUE(box->CopyBesideProgram(QStringLiteral("libZelcor.so"))) << "no thumbnail library beside the program";
    const QString folder = box->FilePath(QStringLiteral("pictures"));
    ASSERT_TRUE(MakeLargeFolder(folder, 100000, kFirst, kLast));
    UseWorkFolder(folder);
    ASSERT_NO_FATAL_FAILURE(Launch());
    const int thumbnail = 128 * 96;
    const auto shown = [&](const QImage &screen, QColor c) {
        return CountPixels(screen, ThumbnailArea(), [&](QColor p) { return Near(p, c); });
    };
    ASSERT_TRUE(OpenDirectoryPage(
        [&] {
            const QImage screen = Shot(QStringLiteral("large-top"));
            return TreeShows(screen) && shown(screen, kFirst) > 8 * thumbnail;
        },
        120s))
        << "the first thumbnails did not show";

    // The thumbnail view takes the keyboard with a click on a thumbnail (a key a busy desktop gave
    // before the click took is given again, clicked again); End goes to the folder's last
    // pictures, Home back to its first.
    const QPoint aThumbnail = ThumbnailArea().topLeft() + QPoint(78, 50);
    const struct
    {
        const char *key;
        QColor shows;
        QColor notShown;
    } moves[] = {{"End", kLast, QColor()}, {"Home", kFirst, kLast}, {"End", kLast, QColor()}};
    for (const auto &m : moves) {
        SCOPED_TRACE(m.key);
        int wanted = 0, unwanted = 0;
        bool moved = false;
        for (int attempt = 0; attempt < 3 && !moved; ++attempt) {
            Click(aThumbnail, env);
            Xdotool({QStringLiteral("key"), QLatin1String(m.key)}, env);
            moved = Poll(
                [&] {
                    const QImage screen = Shot(QStringLiteral("large-%1").arg(QLatin1String(m.key)));
                    wanted = shown(screen, m.shows);
                    unwanted = m.notShown.isValid() ? shown(screen, m.notShown) : 0;
                    if (wanted > 4 * thumbnail && unwanted == 0)
                        return true;
                    // While the view still lays out its rows, a batch at a time after the first
                    // thumbnails show, the key moves nothing: given again, as a user would, rather
                    // than after the whole bound.
                    Xdotool({QStringLiteral("key"), QLatin1String(m.key)}, env);
                    return false;
                },
                20s);
        }
        EXPECT_TRUE(moved) << wanted << " pixels of the pictures wanted, " << unwanted << " of the others";
    }

    const long resident = StatusKb(pid, "VmRSS:");
    const long peak = StatusKb(pid, "VmHWM:");
    std::printf("resident %ld kB, peak %ld kB\n", resident, peak);
    EXPECT_GT(resident, 0);
    EXPECT_LE(resident, kResidentBoundKb);
    EXPECT_LE(peak, kResidentBoundKb);

    // The program ends when asked, its listing and decodes with it.
    ::kill(static_cast<pid_t>(pid), SIGTERM);
    ASSERT_TRUE(program->waitForFinished(int(Scaled(std::chrono::milliseconds(30000)).count())));
    EXPECT_EQ(program->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program->exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(Usb, DirectoryPageE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Wifi, DirectoryPageE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
