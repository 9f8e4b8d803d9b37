#pragma once
// Shared pieces of the device-interface tests: demo cameras from the environment, a
// facade with a fake host, synthetic frames and bounded waits that keep events flowing.
#include "FakeOvHost.h"
#include "OvInterface.h"
#include "TestTime.h"
#include "ovtest.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <thread>

// Runs queued events until cond holds or the end passes.
inline bool runEventsUntil(const std::function<bool()> &cond, std::chrono::steady_clock::time_point end)
{
    while (!cond()) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Runs queued events until cond holds or the bound (scaled) passes.
// Generous: it costs time only on a failure, and frames under the thread checker on a
// busy two-core machine come seconds apart.
inline bool waitUntil(const std::function<bool()> &cond, int timeoutMs = 30000)
{
    return runEventsUntil(cond, std::chrono::steady_clock::now() + std::chrono::milliseconds(ScaledMs(timeoutMs)));
}

// Lets queued events run for a while (to show that something does not happen).
inline void settle(int ms = 150)
{
    runEventsUntil([] { return false; }, std::chrono::steady_clock::now() + std::chrono::milliseconds(ms));
}

inline std::string callLog()
{
    const int n = ovTestGetCallLog(nullptr, 0);
    std::string s(size_t(std::max(n, 1)), '\0');
    ovTestGetCallLog(s.data(), n);
    s.resize(std::strlen(s.c_str()));
    return s;
}

inline bool logHas(const std::string &call)
{
    return callLog().find(call) != std::string::npos;
}

// The library steps a colour mode and a threshold (-1: off) make of frame, as a new image the
// caller releases.
inline CamImage modeSteps(CamImage frame, ColorMode mode, int threshold)
{
    CamImage out = 0;
    if (threshold >= 0) {
        ovCvtImageColor(frame, 6, &out);
        ovThresholdImage(out, threshold, nullptr);
    } else if (mode == ColorMode::Inverse) {
        ovReverseImage(frame, &out);
    } else if (mode == ColorMode::Gray || mode == ColorMode::Binary) {
        ovCvtImageColor(frame, 6, &out);
        if (mode == ColorMode::Binary)
            ovAdaptiveThresholdImage(out, 0, nullptr);
    } else {
        out = ovCloneImage(frame);
    }
    return out;
}

// Colour mode and threshold (-1: off) of the device interface.
inline void setColourMode(OvInterface &ov, ColorMode mode, int threshold)
{
    switch (mode) {
    case ColorMode::Color: ov.SetColorModeColor(); break;
    case ColorMode::Inverse: ov.SetColorModeInverse(); break;
    case ColorMode::Gray: ov.SetColorModeGray(); break;
    case ColorMode::Binary: ov.SetColorModeBinary(); break;
    }
    ov.SetThresholdOn(threshold >= 0);
    if (threshold >= 0)
        ov.SetThreshold(threshold);
}

// A BGR frame of one colour; the caller releases it.
inline CamImage solidFrame(int w, int h, unsigned char b, unsigned char g, unsigned char r)
{
    const int size[2] = {w, h};
    CamImage img = ovCreateImage(size, 3, nullptr, -1, 0);
    unsigned char *data = ovGetImageData(img);
    const int stride = ovGetImageProperty(img, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            data[y * stride + 3 * x] = b;
            data[y * stride + 3 * x + 1] = g;
            data[y * stride + 3 * x + 2] = r;
        }
    return img;
}

inline QSize savedSize(const QString &path)
{
    const CamImage img = ovLoadImage(QFile::encodeName(path).constData(), 0);
    if (!img)
        return {};
    const QSize size(ovGetImageProperty(img, 1), ovGetImageProperty(img, 2));
    ovReleaseImage(img);
    return size;
}

// OV_DEMO_CAMERAS set while a facade over those cameras lives, with a fake host attached.
class FacadeFixture : public ::testing::Test
{
protected:
    // Over the USB link unless another link is given.
    void open(const char *cameras, std::unique_ptr<DeviceLink> link = nullptr)
    {
        setenv("OV_DEMO_CAMERAS", cameras, 1);
        ovTestForceResult(nullptr, 0);
        host = std::make_unique<FakeOvHost>(dir.path());
        ov = link ? std::make_unique<OvInterface>(std::move(link)) : std::make_unique<OvInterface>();
        ov->AttachHost(host.get());
        ov->AttachFrameSink(host.get());
        ovTestClearCallLog();
    }
    void TearDown() override
    {
        ovTestForceResult(nullptr, 0);
        ov.reset();
        host.reset();
        unsetenv("OV_DEMO_CAMERAS");
    }
    QString file(const char *name) const { return dir.filePath(QString::fromLatin1(name)); }
    int fileCount() const { return int(QDir(dir.path()).entryList(QDir::Files).size()); }

    QTemporaryDir dir;
    std::unique_ptr<FakeOvHost> host;
    std::unique_ptr<OvInterface> ov;
};
