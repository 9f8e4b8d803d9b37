// At start, recordings a crash left without their length are repaired in the work folder and
// its subfolders; other files stay as they were.
#include "MediaWriter.h"
#include "RecordingRepairer.h"
#include "VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// What a recording looks like on disk when its program died: everything up to the last flush,
// no ending.
void writeCutRecording(const QString &path)
{
    const QFileInfo target(path);
    const std::string writing = target.dir().filePath(QStringLiteral("unfinished-") + target.fileName()).toStdString();
    ov::MediaWriter writer;
    ASSERT_EQ(writer.create(writing, false), ov::MediaWriter::Error::None);
    ASSERT_TRUE(writer.begin(160, 120, 15, 2));
    // Noisy pictures: a container that packs small frames together (ASF) has written some of
    // them out by the flush.
    std::mt19937 noise(7);
    for (int t = 0; t < 30; ++t) {
        AVFrame *canvas = writer.canvas();
        ASSERT_NE(canvas, nullptr);
        for (int y = 0; y < canvas->height; ++y)
            for (int x = 0; x < canvas->width; ++x)
                canvas->data[0][y * canvas->linesize[0] + x] = uint8_t(noise());
        ASSERT_TRUE(writer.writeVideo(t));
    }
    ASSERT_TRUE(writer.flushToDisk());
    ASSERT_TRUE(QFile::copy(QString::fromStdString(writing), path));
    writer.discard();
}

TEST(RecordingRepairer, RepairsCutRecordingsInTheWorkFolder)
{
    QTemporaryDir work;
    const QDir dir(work.path());
    dir.mkpath(QStringLiteral("lessons"));
    const QString avi = dir.filePath(QStringLiteral("lessons/monday.avi"));
    const QString wmv = dir.filePath(QStringLiteral("tuesday.WMV"));
    const QString mp4 = dir.filePath(QStringLiteral("wednesday.mp4"));
    for (const QString &path : {avi, wmv, mp4})
        writeCutRecording(path);
    for (const QString &path : {avi, wmv})
        ASSERT_FALSE(probeVideo(path.toStdString()).duration > 1.5) << path.toStdString();
    const qint64 mp4Size = QFileInfo(mp4).size();

    RecordingRepairer repairer(work.path());
    ASSERT_TRUE(repairer.WaitFinished(std::chrono::seconds(60)));
    for (const QString &path : {avi, wmv}) {
        const VideoFacts f = probeVideo(path.toStdString());
        EXPECT_TRUE(f.ok) << path.toStdString();
        EXPECT_GT(f.duration, 1.5) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(mp4).size(), mp4Size) << "a fragmented MP4 needs no repair";
}

} // namespace
