// A decode its caller no longer wants stops part-way, whichever reader is at work: the JPEG
// decoder between pieces of the file and rows, Qt's readers at their next read of the stream, our
// own readers between rows, and a decode waiting for memory. The stop comes from another thread
// while the decode is known to be under way (its read of the file is held at half-way, its rows
// are being made, it waits at the memory gate), so the decode would otherwise go on to its end.
#include "HostilePictures.h"
#include "ImageFile.h"
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"
#include "TestTime.h"

#include <QBuffer>
#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <thread>

using Outcome = PictureDecoder::Outcome;

// Outcomes by name in a failure's message.
void PrintTo(Outcome outcome, std::ostream *out)
{
    static const char *const names[] = {"Decoded", "Unreadable", "NotAPicture", "Refused", "Broken", "Stopped"};
    *out << names[int(outcome)];
}

namespace {

// A picture's file whose reader, once it reads past half of it, is held there until the decode's
// stop is asked for (or a bound passes); then the bytes come as before.
class HalfWayFile : public QBuffer
{
public:
    HalfWayFile(const QByteArray &bytes, std::stop_token stop) : m_bytes(bytes), m_stop(std::move(stop))
    {
        setBuffer(&m_bytes);
        open(QIODevice::ReadOnly);
    }
    bool reachedHalfWay() const { return m_held.load(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override
    {
        if (!m_held.load() && pos() + maxSize > m_bytes.size() / 2) {
            m_held.store(true);
            std::mutex mutex;
            std::condition_variable_any never;
            std::unique_lock lock(mutex);
            never.wait_for(lock, m_stop, Scaled(std::chrono::seconds(30)), [] { return false; });
        }
        return QBuffer::readData(data, maxSize);
    }

private:
    QByteArray m_bytes;
    std::stop_token m_stop;
    std::atomic<bool> m_held{false};
};

// Grey noise in a format the camera library writes: a picture no coder makes small, so its
// file is long and its reader reads it in many pieces.
QByteArray greyNoise(ov::FileFormat format, int width, int height)
{
    ov::Image image;
    if (!image.allocate(width, height, 1))
        return {};
    QRandomGenerator random(11);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.row(y)[x] = uchar(random.bounded(256));
    return ov::ImageFile::encode(image, format);
}

// Runs decode on a thread of its own; once `underWay` holds, asks it to stop from this thread,
// and then, when given, waits for `ended` to hold soon (well within what the decode would
// otherwise still take).
PictureDecoder::Result stopPartWay(const std::function<PictureDecoder::Result(std::stop_token)> &decode,
                                   const std::function<bool()> &underWay, std::stop_source &stop,
                                   const std::function<bool()> &ended = {})
{
    PictureDecoder::Result result;
    std::thread decoding([&] { result = decode(stop.get_token()); });
    const bool reached = waitByClock(underWay);
    stop.request_stop();
    if (ended)
        EXPECT_TRUE(waitByClock(ended, std::chrono::seconds(3))) << "the decode went on after its stop";
    decoding.join();
    EXPECT_TRUE(reached) << "the decode never got under way";
    return result;
}

TEST(PictureStop, EveryReaderStopsPartWayThroughItsFile)
{
    const struct {
        const char *name;
        QByteArray bytes;
    } cases[] = {
        {"progressive JPEG", HostilePictures::noiseJpeg(900, 700, true)},
        {"baseline JPEG", HostilePictures::noiseJpeg(900, 700, false)},
        {"PNG (Qt's reader)", greyNoise(ov::FileFormat::Png, 900, 700)},
        {"BMP (Qt's reader)", greyNoise(ov::FileFormat::Bmp, 900, 700)},
        {"GIF (Qt's reader)", greyNoise(ov::FileFormat::Gif, 900, 700)},
        {"TGA (our reader)", greyNoise(ov::FileFormat::Tga, 900, 700)},
        {"PCX (our reader)", greyNoise(ov::FileFormat::Pcx, 900, 700)},
        {"Sun raster (our reader)", greyNoise(ov::FileFormat::Ras, 900, 700)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(c.bytes.size(), 4 * 64 * 1024) << "a file read in a few pieces only";
        // Not stopped, it decodes whole through the same held read.
        {
            std::stop_source never;
            HalfWayFile file(c.bytes, never.get_token());
            std::thread letGo([&] {
                waitByClock([&] { return file.reachedHalfWay(); });
                never.request_stop();
            });
            const PictureDecoder::Result whole = PictureDecoder::read(file, PictureDecoder::Options());
            letGo.join();
            ASSERT_EQ(whole.outcome, Outcome::Decoded) << qPrintable(whole.why);
        }
        std::stop_source stop;
        HalfWayFile file(c.bytes, stop.get_token());
        const PictureDecoder::Result stopped = stopPartWay(
            [&](std::stop_token token) {
                PictureDecoder::Options options;
                options.stop = std::move(token);
                return PictureDecoder::read(file, options);
            },
            [&] { return file.reachedHalfWay(); }, stop);
        EXPECT_EQ(stopped.outcome, Outcome::Stopped) << qPrintable(stopped.why);
        EXPECT_TRUE(stopped.image.isNull());
    }
}

// A JPEG in memory is given to libjpeg whole: its scans and rows look at the stop. Held as its
// rows are made (after the header, before the scans), it is stopped then.
TEST(PictureStop, AJpegInMemoryStopsInItsScans)
{
    for (const bool progressive : {true, false}) {
        SCOPED_TRACE(progressive ? "progressive" : "baseline");
        const QByteArray bytes = HostilePictures::noiseJpeg(900, 700, progressive);
        std::atomic<bool> making{false};
        std::stop_source stop;
        const PictureDecoder::Result result = stopPartWay(
            [&](std::stop_token token) {
                PictureDecoder::Options options;
                options.stop = token;
                options.allocate = [&, token](QSize size, QImage::Format format) {
                    making.store(true);
                    std::mutex mutex;
                    std::condition_variable_any never;
                    std::unique_lock lock(mutex);
                    never.wait_for(lock, token, Scaled(std::chrono::seconds(30)), [] { return false; });
                    return QImage(size, format);
                };
                return PictureDecoder::decode(bytes, options);
            },
            [&] { return making.load(); }, stop);
        EXPECT_EQ(result.outcome, Outcome::Stopped) << qPrintable(result.why);
    }
}

// Waiting for memory the other decodes hold, a decode asked to stop waits no longer (the memory
// still held, well within the gate's own wait), and is not refused for the memory: it was stopped.
TEST(PictureStop, ADecodeWaitingForMemoryStops)
{
    PictureMemoryGate &gate = PictureMemoryGate::instance();
    PictureMemoryGate::Ticket others;
    ASSERT_TRUE(others.hold(PictureDecoder::kProcessBudget, std::chrono::milliseconds(0)));
    const QByteArray bytes = greyNoise(ov::FileFormat::Png, 300, 200);
    std::stop_source stop;
    const PictureDecoder::Result result = stopPartWay(
        [&](std::stop_token token) {
            PictureDecoder::Options options;
            options.stop = std::move(token);
            return PictureDecoder::decode(bytes, options);
        },
        [&] { return gate.waiting() == 1; }, stop, [&] { return gate.waiting() == 0; });
    EXPECT_EQ(result.outcome, Outcome::Stopped) << qPrintable(result.why);
    EXPECT_EQ(gate.held(), PictureDecoder::kProcessBudget);
}

} // namespace
