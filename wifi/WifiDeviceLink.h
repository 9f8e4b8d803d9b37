#pragma once
// The Wi-Fi camera behind the device interface: a frame thread hands the camera's
// newest picture to the frame consumer (the device interface) every 50 ms while the link
// runs, and a command thread carries out name, password, reboot, size and size-table
// commands and reports them through its own CameraCommandReports.
// A frame source with camera commands; it has no camera-library device and no controls.
#include "CameraCommandReports.h"
#include "CameraCommands.h"
#include "DeviceLink.h"
#include "PicturePool.h"
#include "WifiCommandQueue.h"
#include "WifiResolutionList.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>
#include <stop_token>

class QThread;
class QSendMsgThread;
class QWifiGetFramThread;

class WifiDeviceLink final : public DeviceLink, public CameraCommands
{
public:
    explicit WifiDeviceLink(WifiCommandQueue::Clock clock = &std::chrono::steady_clock::now);
    ~WifiDeviceLink() override;

    // The picture byte count of a frame buffer; 0 for none or a count past the buffer.
    static int FrameCount(const unsigned char *buffer);

    Capabilities GetCapabilities() const override;
    void Attach(FrameConsumer *owner) override;
    void Close() override;
    // Whether a close waits now for the command that runs to end (any thread).
    bool CloseWaitsForCommand() const { return m_closeWaits.load(); }
    // A picture came within the last two seconds while the link runs.
    bool IsLive() const override;
    CameraCommands *Commands() override { return this; }
    CameraCommandReports &Reports() override { return m_reports; }

    // Starts and stops the frame thread; the size is the camera's, set by command. 0.
    int StartPreview(int sizeIndex, int outputType) override;
    int StopPreview() override;

    void SetWifiName(const QString &name) override;
    void SetWifiPass(const QString &password) override;
    void RequestReboot() override;
    int QueryResolutionCount() override;
    QSize GetResolutionSize(int position) override;
    bool SetResolution(int position) override;
    int PositionToRow(int position) const override;
    int CurrentPosition() const override { return m_current.load(); }
    int GetCurrentFps() const override;
    QSize FirstFrameSize() const override;

    // One picture payload of the camera into the shared frame path (a frame pass's work;
    // the frame thread's only, but for measuring it). A picture of any format larger than the
    // pixel budget is dropped before it is decoded, and logged once. Its decode ends (the frame
    // dropped) once `stop` is asked for.
    void ProcessWifiFrame(const unsigned char *bytes, int count, std::stop_token stop = {});
    // The size the live picture is shown at. While no snapshot, recognition or recording needs
    // the camera's whole picture, a larger JPEG is decoded at the smallest of the DCT's quick
    // scales (1/8, 2/8, 4/8) that still covers it, and only shown. Invalid (the start): always
    // the whole picture. Any thread.
    void SetShownSize(QSize size) override;
    QSize ShownSize() const;
    // The most pixels a picture may have: the size table's largest row, at most 8192x8192.
    qint64 PixelBudget() const;

    // Thread bodies.
    void RunFrameLoop();
    void RunCommandLoop();
    void RunStatusLoop();

private:
    // Joins a thread and then reads the flag its loop set last: Qt's join waits on futexes
    // the thread checker does not see, the flag orders the loop's work before the deletion.
    static bool Join(QThread &thread, const std::atomic<bool> &left, int ms);

    // Whether the newest picture is recent enough to count as the camera's picture.
    bool HasPicture() const;
    // Tells the owner once when the picture has gone (the camera away, the link stopped).
    void NoticePictureLoss();

    // Queues a command; a user's command that finds no place reports failure.
    void Raise(const WifiCommand &command);
    void Execute(const WifiCommand &command);
    void ReportNameOrPass(int result, const QByteArray &sent = QByteArray());
    // The list once the size table is known, else null.
    const WifiResolutionList *KnownList() const;

    FrameConsumer *m_owner = nullptr;
    CameraCommandReports m_reports;
    std::unique_ptr<QWifiGetFramThread> m_frameThread;
    std::unique_ptr<QSendMsgThread> m_commandThread;
    bool m_socketOpen = false;
    bool m_closed = false;

    // Frame thread: runs while the flag is set; the 50 ms pause ends at a stop, and so does the
    // decode of a frame (m_frameStop: made anew under m_frameMutex before the thread starts, which
    // takes its token under it; asked for from any thread).
    std::atomic<bool> m_running{false};
    std::stop_source m_frameStop;
    std::atomic<bool> m_firstFrame{false};
    std::mutex m_frameMutex;
    std::condition_variable m_frameWake;
    int m_frameNumber = 0; // frame thread only
    bool m_oversizeLogged = false; // frame thread only
    PicturePool m_pictures; // the shown frames' rows, taken on the frame thread only
    std::atomic<bool> m_frameLeft{true};
    // When the newest picture was decoded (the clock's ticks); kNoPicture before one.
    static constexpr qint64 kNoPicture = std::numeric_limits<qint64>::min();
    WifiCommandQueue::Clock m_clock;
    std::atomic<qint64> m_pictureAt{kNoPicture};
    bool m_pictureShown = false; // frame thread only
    std::atomic<bool> m_commandLeft{true};
    std::atomic<bool> m_closeWaits{false};

    WifiCommandQueue m_queue;
    std::atomic<int> m_result{-1};
    // Written once by the command thread before the flag; read only after it.
    std::unique_ptr<const WifiResolutionList> m_list;
    std::atomic<bool> m_listKnown{false};
    std::atomic<int> m_current{-1};
    // Width in the high half, height in the low; 0 before the first picture.
    std::atomic<quint64> m_firstSize{0};
    // The same for the shown size; 0 for none.
    std::atomic<quint64> m_shownSize{0};
};
