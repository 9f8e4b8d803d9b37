// The directory page of both programs as a user meets it, on a private screen under a window
// manager with and without a compositor: copied without the thumbnail library, the page says
// so where the thumbnails go. Judged from screenshots (kept in LUMARO_SHOT_DIR) and the OCR
// tool. Every process started here is stopped by its pid.

#include "CommandIds.h"
#include "ComparisonPanes.h"
#include "ProgramWalk.h"
#include "ScreenPixels.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using namespace e2e;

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
            read = Read(Shot(QStringLiteral("no-library")), ThumbnailArea());
            return read.contains(QStringLiteral("thumbnails cannot be shown"), Qt::CaseInsensitive)
                   && read.contains(QStringLiteral("libZelcor"), Qt::CaseInsensitive);
        },
        60s);
    EXPECT_TRUE(said) << "the page read: " << read.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Usb, DirectoryPageE2E, OnBothDesktops(Program::Usb), WalkName);
INSTANTIATE_TEST_SUITE_P(Wifi, DirectoryPageE2E, OnBothDesktops(Program::Wifi), WalkName);

} // namespace
