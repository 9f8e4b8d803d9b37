#include "WifiDeviceLink.h"

#include "CamImageHolder.h"
#include "CamImageConvert.h"
#include "FrameConsumer.h"
#include "QSendMsgThread.h"
#include "QWifiGetFramThread.h"
#include "kavix.h"
#include "ov.h"

#include "PictureDecoder.h"

#include <QImage>
#include <QtEndian>

#include <algorithm>
#include <utility>

namespace {

constexpr auto kFramePause = std::chrono::milliseconds(50);
constexpr auto kStatusPause = std::chrono::milliseconds(100);
constexpr auto kCommandWait = std::chrono::milliseconds(500);
// A pass may hold a capture's save or a recognition; a command waits at most the
// library's own bound (connect 1 s, answer 3 s).
constexpr int kFrameThreadJoinMs = 15000;
constexpr int kCommandThreadJoinMs = 15000;
constexpr int kUnknownFps = 10;
// A camera that sent no picture for this long is away: captures are refused.
constexpr auto kPictureBound = std::chrono::seconds(2);
// The most pixels a picture may have when no size table says less: a hostile camera's
// huge picture must not be decoded.
constexpr qint64 kDefaultPixelBudget = qint64(8192) * 8192;

} // namespace

WifiDeviceLink::WifiDeviceLink(WifiCommandQueue::Clock clock)
    : m_clock(clock)
    , m_queue(std::move(clock))
{
}

WifiDeviceLink::~WifiDeviceLink()
{
    Close();
}

int WifiDeviceLink::FrameCount(const unsigned char *buffer)
{
    if (!buffer)
        return 0;
    const qint32 count = qFromLittleEndian<qint32>(buffer + KAVIX_FRAME_COUNT_OFFSET);
    return count >= 1 && count <= KAVIX_FRAME_CAPACITY ? count : 0;
}

DeviceLink::Capabilities WifiDeviceLink::GetCapabilities() const
{
    Capabilities caps;
    caps.pageRotation = false;
    caps.pausedBackground = false;
    caps.deskewOnly = true;
    caps.pushesRecording = true;
    caps.recordStopNotice = false;
    return caps;
}

bool WifiDeviceLink::Join(QThread &thread, const std::atomic<bool> &left, int ms)
{
    return thread.wait(QDeadlineTimer(ms)) && left.load(std::memory_order_acquire);
}

void WifiDeviceLink::Attach(FrameConsumer *owner)
{
    m_owner = owner;
    m_frameThread = std::make_unique<QWifiGetFramThread>(this);
    StartSocket();
    m_socketOpen = true;
    m_commandThread = std::make_unique<QSendMsgThread>(this);
    m_commandLeft.store(false);
    m_commandThread->start(QThread::InheritPriority);
}

void WifiDeviceLink::Close()
{
    if (m_closed || !m_owner)
        return;
    m_closed = true;
    // Frames first; then the command that runs ends within the library's bound before
    // the socket closes, so no result is lost and nothing reports into a closed link.
    StopPreview();
    m_queue.Stop();
    m_closeWaits.store(true);
    if (m_commandThread && !Join(*m_commandThread, m_commandLeft, kCommandThreadJoinMs))
        qWarning("camera command still running after %d ms", kCommandThreadJoinMs);
    m_closeWaits.store(false);
    if (m_socketOpen)
        CloseSocket();
    m_socketOpen = false;
}

bool WifiDeviceLink::IsLive() const
{
    return m_running.load() && HasPicture();
}

bool WifiDeviceLink::HasPicture() const
{
    const qint64 at = m_pictureAt.load();
    return at != kNoPicture && m_clock().time_since_epoch().count() - at
                                   <= std::chrono::steady_clock::duration(kPictureBound).count();
}

void WifiDeviceLink::NoticePictureLoss()
{
    if (!m_pictureShown || (m_running.load() && HasPicture()))
        return;
    m_pictureShown = false;
    m_owner->DropWaitingCaptures();
}

int WifiDeviceLink::StartPreview(int, int)
{
    if (m_closed || !m_frameThread || m_running.exchange(true))
        return 0;
    // A picture from before the pause is no picture of the camera now.
    m_pictureAt.store(kNoPicture);
    m_frameLeft.store(false);
    {
        std::lock_guard lock(m_frameMutex);
        m_frameStop = std::stop_source();
    }
    m_frameThread->start(QThread::InheritPriority);
    return 0;
}

int WifiDeviceLink::StopPreview()
{
    if (!m_frameThread)
        return 0;
    {
        std::lock_guard lock(m_frameMutex);
        m_running.store(false);
    }
    // A frame being decoded ends at its next piece or row (outside the lock: the memory gate's
    // wait is woken from here).
    m_frameStop.request_stop();
    m_frameWake.notify_all();
    if (!Join(*m_frameThread, m_frameLeft, kFrameThreadJoinMs))
        qWarning("frame thread still in a pass after %d ms", kFrameThreadJoinMs);
    Http_Stop();
    return 0;
}

void WifiDeviceLink::RunFrameLoop()
{
    std::stop_token stop;
    {
        std::lock_guard lock(m_frameMutex);
        stop = m_frameStop.get_token();
    }
    Http_Start();
    while (m_running.load()) {
        const unsigned char *buffer = Get_Frame();
        const int count = FrameCount(buffer);
        if (count > 0) {
            m_firstFrame.store(true);
            // Until the size table is known every frame asks for it again; the queue lets
            // one fetch through a second at most.
            QueryResolutionCount();
            ProcessWifiFrame(buffer, count, stop);
        }
        NoticePictureLoss();
        std::unique_lock lock(m_frameMutex);
        m_frameWake.wait_for(lock, kFramePause, [this] { return !m_running.load(); });
    }
    NoticePictureLoss();
    Http_Stop();
    m_frameLeft.store(true, std::memory_order_release);
}

qint64 WifiDeviceLink::PixelBudget() const
{
    const WifiResolutionList *list = KnownList();
    const QSize largest = list ? list->RowSize(list->Row(0)) : QSize();
    if (largest.width() <= 0 || largest.height() <= 0)
        return kDefaultPixelBudget;
    return std::min(qint64(largest.width()) * largest.height(), kDefaultPixelBudget);
}

void WifiDeviceLink::SetShownSize(QSize size)
{
    m_shownSize.store(size.isValid() ? quint64(quint32(size.width())) << 32 | quint32(size.height()) : 0);
}

QSize WifiDeviceLink::ShownSize() const
{
    const quint64 size = m_shownSize.load();
    return size ? QSize(int(size >> 32), int(size & 0xffffffffu)) : QSize();
}

void WifiDeviceLink::ProcessWifiFrame(const unsigned char *bytes, int count, std::stop_token stop)
{
    // Only to be shown: decoded at the scale it is shown at where the format allows, and, when
    // no library step follows, straight into the pixel format the view paints, in reused rows.
    // Otherwise decoded straight into the camera library's rows, in its colour order. Either way
    // the decode is the one conversion.
    const bool onlyShown = !m_owner->NeedsWholeFrame();
    const bool asDecoded = onlyShown && m_owner->ShowsDecodedPicture();
    CamImageHolder frame;
    PictureDecoder::Options options;
    options.maxPixels = PixelBudget();
    options.greyStaysGrey = false;
    if (asDecoded) {
        options.colourFormat = QImage::Format_RGB32;
        options.allocate = [this](QSize size, QImage::Format format) { return m_pictures.Take(size, format); };
    } else {
        options.colourFormat = QImage::Format_BGR888;
        options.allocate = [&frame](QSize size, QImage::Format format) -> QImage {
            const int dims[2] = {size.width(), size.height()};
            frame.reset(format == QImage::Format_BGR888 ? ovCreateImage(dims, 3, nullptr, -1, 0) : 0);
            uchar *rows = frame ? ovGetImageData(frame.get()) : nullptr;
            return rows ? QImage(rows, size.width(), size.height(), ovGetImageProperty(frame.get(), 4), format)
                        : QImage();
        };
    }
    if (onlyShown) {
        options.target = ShownSize();
        // Every frame is decoded: the scales that cost more than the whole picture are no gain.
        options.quickScalesOnly = true;
    }
    options.stop = std::move(stop);
    PictureDecoder::Result decoded = PictureDecoder::decode(
        QByteArray::fromRawData(reinterpret_cast<const char *>(bytes), count), options);
    if (!decoded.ok()) {
        if (decoded.outcome == PictureDecoder::Outcome::Refused && !m_oversizeLogged) {
            m_oversizeLogged = true;
            const QSize claimed = decoded.fullSize;
            if (claimed.isValid() && qint64(claimed.width()) * claimed.height() > options.maxPixels)
                ovWriteInfo(2, "camera picture of %dx%d over %lld pixels: dropped", claimed.width(), claimed.height(),
                            options.maxPixels);
            else
                ovWriteInfo(2, "camera picture dropped: %s", qPrintable(decoded.why));
        }
        return; // not a picture, or over the bounds: dropped
    }
    // Formats other than JPEG come as Qt's picture.
    if (!asDecoded && (!frame || decoded.image.constBits() != ovGetImageData(frame.get())))
        frame.reset(QImageToCamImage(decoded.image));
    if (!asDecoded && !frame)
        return;
    // The camera's own size, whatever the scale it was decoded at.
    const QSize size = decoded.fullSize;
    const bool whole = !onlyShown || decoded.image.size() == size;
    // The thread may have had no turn while the camera was away: the captures asked for before
    // then go before this picture can serve them.
    NoticePictureLoss();
    m_pictureAt.store(m_clock().time_since_epoch().count());
    m_pictureShown = true;
    quint64 none = 0;
    m_firstSize.compare_exchange_strong(none, quint64(size.width()) << 32 | quint32(size.height()));
    // Kept as found: the camera's size decides what is shown and recorded.
    if (m_current.load() == -1)
        if (const WifiResolutionList *list = KnownList()) {
            int unknown = -1;
            m_current.compare_exchange_strong(unknown, list->PositionOfSize(size));
        }
    if (asDecoded)
        m_owner->ProcessShownPicture(std::move(decoded.image), size, ++m_frameNumber, QString());
    else if (whole)
        m_owner->ProcessFrame(std::move(frame), ++m_frameNumber, QString());
    else
        m_owner->ProcessShownFrame(std::move(frame), size, ++m_frameNumber, QString());
}

const WifiResolutionList *WifiDeviceLink::KnownList() const
{
    return m_listKnown.load() ? m_list.get() : nullptr;
}

void WifiDeviceLink::Raise(const WifiCommand &command)
{
    if (!m_queue.Push(command) && command.code != WifiCommand::FetchTable && command.code != WifiCommand::ChangeSize)
        ReportNameOrPass(0, command.text);
}

void WifiDeviceLink::SetWifiName(const QString &name)
{
    Raise({WifiCommand::ChangeName, name.toUtf8(), -1});
}

void WifiDeviceLink::SetWifiPass(const QString &password)
{
    if (password.isEmpty())
        Raise({WifiCommand::ClearPass, {}, -1});
    else
        Raise({WifiCommand::ChangePass, password.toUtf8(), -1});
}

void WifiDeviceLink::RequestReboot()
{
    Raise({WifiCommand::Reboot, {}, -1});
}

int WifiDeviceLink::QueryResolutionCount()
{
    if (const WifiResolutionList *list = KnownList())
        return list->Count();
    if (!m_firstFrame.load())
        return 0;
    Raise({WifiCommand::FetchTable, {}, -1});
    return 0;
}

QSize WifiDeviceLink::GetResolutionSize(int position)
{
    const WifiResolutionList *list = KnownList();
    return list ? list->RowSize(list->Row(position)) : QSize(0, 0);
}

bool WifiDeviceLink::SetResolution(int position)
{
    if (position < 0 || position == m_current.load())
        return false;
    const WifiResolutionList *list = KnownList();
    if (list && position >= list->Count())
        return false;
    return m_queue.Push({WifiCommand::ChangeSize, {}, position});
}

int WifiDeviceLink::PositionToRow(int position) const
{
    const WifiResolutionList *list = KnownList();
    return list ? list->Row(position) : -1;
}

int WifiDeviceLink::GetCurrentFps() const
{
    const WifiResolutionList *list = KnownList();
    const int row = list ? list->Row(m_current.load()) : -1;
    return row >= 0 ? list->RowFps(row) : kUnknownFps;
}

QSize WifiDeviceLink::FirstFrameSize() const
{
    const quint64 size = m_firstSize.load();
    return QSize(int(size >> 32), int(size & 0xffffffffu));
}

void WifiDeviceLink::RunCommandLoop()
{
    while (!m_queue.IsStopped())
        if (const std::optional<WifiCommand> command = m_queue.Take(kCommandWait))
            Execute(*command);
    m_commandLeft.store(true, std::memory_order_release);
}

void WifiDeviceLink::RunStatusLoop()
{
    while (!m_queue.WaitForStop(kStatusPause)) {
        int finished = m_result.load();
        if (finished >= 0 && finished <= 6)
            m_result.compare_exchange_strong(finished, -1);
    }
}

void WifiDeviceLink::ReportNameOrPass(int result, const QByteArray &sent)
{
    m_result.store(result);
    emit m_reports.sendWifiNameOrPass(result, QString::fromUtf8(sent));
}

void WifiDeviceLink::Execute(const WifiCommand &command)
{
    switch (command.code) {
    case WifiCommand::ChangeName:
        ReportNameOrPass(SendChangeName(command.text.constData()) > 0 ? 1 : 0, command.text);
        break;
    case WifiCommand::ChangePass:
        ReportNameOrPass(SendChangePass(command.text.constData()) > 0 ? 2 : 0, command.text);
        break;
    case WifiCommand::ClearPass:
        ReportNameOrPass(SendClearPass() > 0 ? 4 : 0);
        break;
    case WifiCommand::Reboot:
        ReportNameOrPass(SendReboot() > 0 ? 5 : 0);
        break;
    case WifiCommand::ChangeSize: {
        const WifiResolutionList *list = KnownList();
        const int row = list ? list->Row(command.position) : -1;
        if (row < 0 || command.position == m_current.load())
            break; // outside the list, or already there: nothing is sent
        const QSize size = list->RowSize(row);
        if (SendChangeFpsRes(list->RowFps(row), size.width(), size.height()) > 0) {
            m_current.store(command.position);
            m_result.store(3);
            emit m_reports.ChangedResolut();
        } else {
            m_result.store(0);
        }
        break;
    }
    case WifiCommand::FetchTable: {
        if (KnownList())
            break; // the list is built once
        auto list = std::make_unique<const WifiResolutionList>(getResolutionParmas());
        if (list->IsEmpty()) {
            m_result.store(0);
            break;
        }
        const int count = list->Count();
        m_list = std::move(list);
        m_listKnown.store(true);
        emit m_reports.GetResolutionCount(count);
        break;
    }
    default:
        break;
    }
}
