// At start, the recordings a crash left without their length are repaired wherever they were
// saved; no folder is searched, so other files stay as they were.
#include "JournalEntry.h"
#include "MediaWriter.h"
#include "RecordingRepairer.h"
#include "VideoProbe.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <random>
#include <unistd.h>

extern "C" {
#include <libavutil/frame.h>
}

namespace {

// What a recording looks like on disk when its program died: everything up to the last flush,
// no ending, and (noted) its note in the journal of recordings being written.
void writeCutRecording(const QString &path, bool noted)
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
    // A begun recording stays when its writer is dropped: the scratch one goes by hand.
    writer.discard();
    QFile::remove(QString::fromStdString(writing));
    if (noted) {
        const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ov::JournalEntry entry;
        EXPECT_TRUE(entry.note(path.toStdString(), fd, ov::JournalEntry::Stage::Recording));
        ::close(fd);
        entry.release(); // never crossed off
    }
}

TEST(RecordingRepairer, RepairsTheCutRecordingsWhereverTheyWereSavedAndNothingElse)
{
    QTemporaryDir home;
    const QDir dir(home.path());
    qputenv("XDG_STATE_HOME", dir.filePath(QStringLiteral("state")).toUtf8());
    for (const char *folder : {"Videos", "stick/lessons", "ovard files"})
        dir.mkpath(QString::fromLatin1(folder));
    // Outside the picture folder: the user's videos, a USB stick.
    const QString avi = dir.filePath(QStringLiteral("stick/lessons/monday.avi"));
    const QString wmv = dir.filePath(QStringLiteral("Videos/tuesday.WMV"));
    const QString mp4 = dir.filePath(QStringLiteral("Videos/wednesday.mp4"));
    // In the picture folder, but not recorded by this user's program (copied there).
    const QString stranger = dir.filePath(QStringLiteral("ovard files/copied.avi"));
    for (const QString &path : {avi, wmv, mp4})
        writeCutRecording(path, true);
    writeCutRecording(stranger, false);
    for (const QString &path : {avi, wmv, stranger})
        ASSERT_FALSE(probeVideo(path.toStdString()).duration > 1.5) << path.toStdString();
    const qint64 mp4Size = QFileInfo(mp4).size();
    const qint64 strangerSize = QFileInfo(stranger).size();

    {
        RecordingRepairer repairer;
        ASSERT_TRUE(repairer.WaitFinished(std::chrono::seconds(60)));
    }
    for (const QString &path : {avi, wmv}) {
        const VideoFacts f = probeVideo(path.toStdString());
        EXPECT_TRUE(f.ok) << path.toStdString();
        EXPECT_GT(f.duration, 1.5) << path.toStdString();
    }
    EXPECT_EQ(QFileInfo(mp4).size(), mp4Size) << "a fragmented MP4 needs no repair";
    EXPECT_EQ(QFileInfo(stranger).size(), strangerSize) << "a file the program did not record was touched";
    EXPECT_FALSE(probeVideo(stranger.toStdString()).duration > 1.5);
    qunsetenv("XDG_STATE_HOME");
}

} // namespace
