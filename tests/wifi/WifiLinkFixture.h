#pragma once
// The device interface over the Wi-Fi link and the scriptable camera library, with a
// fake main window, a settable clock and the link's signals recorded on the test thread.
#include "CameraTestSupport.h"
#include "KavixFake.h"
#include "WifiDeviceLink.h"

#include <QBuffer>
#include <QtEndian>
#include <QImage>

#include <algorithm>
#include <array>
#include <atomic>
#include <string>
#include <vector>

using kavix_fake::KavixFake;

// Little-endian bytes of a size table.
inline std::vector<unsigned char> tableBytes(const std::vector<std::array<int, 3>> &rows)
{
    std::vector<unsigned char> bytes(4 + 12 * rows.size(), 0);
    bytes[0] = static_cast<unsigned char>(rows.size());
    for (size_t i = 0; i < rows.size(); ++i)
        for (int k = 0; k < 3; ++k)
            qToLittleEndian<qint32>(rows[i][size_t(k)], bytes.data() + 4 + 12 * i + 4 * k);
    return bytes;
}

inline std::vector<unsigned char> encoded(const QImage &image, const char *format = "PNG")
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return {data.begin(), data.end()};
}

// A picture whose every pixel differs from its neighbours, so any shift or swap shows.
inline QImage patternImage(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB888);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            image.setPixel(x, y, qRgb((x * 7) & 255, (y * 13) & 255, (x + y) * 3 & 255));
    return image;
}

inline int callCount(const std::string &function)
{
    const auto calls = KavixFake::calls();
    return int(std::count_if(calls.begin(), calls.end(), [&](const auto &c) { return c.function == function; }));
}

inline std::vector<std::string> callNames()
{
    std::vector<std::string> names;
    for (const auto &c : KavixFake::calls())
        names.push_back(c.function);
    return names;
}

class WifiLinkFixture : public ::testing::Test
{
protected:
    void SetUp() override { KavixFake::reset(); }
    void TearDown() override
    {
        ov.reset();
        host.reset();
        KavixFake::reset();
    }
    void open(bool attachHost = true)
    {
        host = std::make_unique<FakeOvHost>(dir.path());
        auto made = std::make_unique<WifiDeviceLink>(
            [this] { return std::chrono::steady_clock::time_point(std::chrono::milliseconds(nowMs.load())); });
        link = made.get();
        ov = std::make_unique<OvInterface>(std::move(made));
        if (attachHost) {
            ov->AttachHost(host.get());
            ov->AttachFrameSink(host.get());
        }
        // Recorded on this thread: the signals come from the command thread.
        QObject::connect(ov.get(), &OvInterface::sendWifiNameOrPass, &receiver,
                         [this](int r) { results.push_back(r); }, Qt::QueuedConnection);
        QObject::connect(ov.get(), &OvInterface::ChangedResolut, &receiver, [this] { ++sizeChanges; },
                         Qt::QueuedConnection);
        QObject::connect(ov.get(), &OvInterface::GetResolutionCount, &receiver,
                         [this](int n) { counts.push_back(n); }, Qt::QueuedConnection);
    }
    // Starts the link with a table and one small frame and waits for the list.
    void openWithList(const std::vector<std::array<int, 3>> &rows)
    {
        KavixFake::setTable(tableBytes(rows));
        open();
        KavixFake::queueFrame(encoded(patternImage(8, 6)));
        ov->StartPreview();
        ASSERT_TRUE(waitUntil([&] { return !counts.empty(); })) << "no size list";
    }
    int frames() const { return host->frameCount(); }
    QImage lastFrame() const { return host->frame(); }

    QTemporaryDir dir;
    std::atomic<qint64> nowMs{1000000};
    std::unique_ptr<FakeOvHost> host;
    WifiDeviceLink *link = nullptr;
    std::unique_ptr<OvInterface> ov;
    QObject receiver;
    std::vector<int> results;
    int sizeChanges = 0;
    std::vector<int> counts;
};

inline const std::vector<std::array<int, 3>> kThreeRows = {{1280, 720, 25}, {1920, 1080, 15}, {640, 480, 30}};
