/*
 * Stands in for the camera, the main window and the repeat pop-up, so that a video page can be
 * driven without them. The device writes the requests it gets as text lines in order and answers
 * from fields a test sets beforehand; the host keeps the names of the calls made to it, and a
 * second list of events. A test sets the fields, empties the record, gives the page a command and
 * compares the record with the lines it expects. The blocking and the tagged capture share one
 * writer, so both end alike. The printers at the end let a failed comparison show its strings as
 * text.
 */
#pragma once

#include "FakeMarkLayer.h"
#include "LiveViewAngle.h"
#include "MoreSnapPopup.h"
#include "VideoDevice.h"
#include "VideoHost.h"
#include "VideoMarkLayer.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <optional>

// Records every request as one line ("Name(args)"); thread-safe, as the camera
// thread calls some of them.
class FakeVideoDevice : public VideoDevice
{
public:
    QString pid = QStringLiteral("1234");
    bool portrait = false;
    bool resolutionOk = true;
    // Clear this, with resolutionOk still set, to have a size change accepted but not yet
    // reported; the test then emits ChangedResolut itself.
    bool switchesAtOnce = true;
    int resolutionCount = 4;
    int resolutionPosition = -1;
    bool firstFrame = false;
    bool presetHeld = false;
    // What CaptureToFile writes (a null image writes nothing and is no picture).
    QImage captureImage;

    QStringList Calls() const
    {
        // The list is returned as a copy made under the lock, so a test can walk it while another
        // thread goes on adding.
        QMutexLocker lock(&m_lock);
        return m_calls;
    }
    void Clear()
    {
        // Empties the call lines alone: the shown sizes, lastTag and a run held in ahead stay as
        // they were.
        QMutexLocker lock(&m_lock);
        m_calls.clear();
    }
    QStringList CallsNamed(const QString &prefix) const
    {
        // Matches by prefix, so "RequestCapture" also finds "RequestCaptureFor(...)"; add the
        // bracket to tell them apart. The lock is taken inside Calls() and must not be held here
        // as well, because a plain QMutex blocks when the same thread locks it twice.
        QStringList out;
        for (const QString &c : Calls())
            if (c.startsWith(prefix))
                out << c;
        return out;
    }

    QString GetModelPid() override { return pid; }
    bool IsPortraitModel() override { return portrait; }
    void RequestCapture(const QString &path, bool crop, QRect rect, bool deskew, int angle) override
    {
        // Flags come out as 1 or 0 and the rectangle through R(), for example
        // "RequestCapture(/tmp/snap1.jpg,0,0 0 0x0,1,90)". Tests compare whole lines, so a changed
        // format breaks their expected texts.
        Add(QStringLiteral("RequestCapture(%1,%2,%3,%4,%5)").arg(path).arg(crop).arg(R(rect)).arg(deskew).arg(angle));
    }
    CaptureOutcome CaptureToFile(const QString &path, bool crop, QRect rect, bool deskew, int angle, int tag) override
    {
        Add(QStringLiteral("CaptureToFile(%1,%2,%3,%4,%5,%6)")
                .arg(path).arg(crop).arg(R(rect)).arg(deskew).arg(angle).arg(tag));
        return Write(path);
    }
    // Ends as CaptureToFile would, told at once, unless held back (a camera that sends nothing).
    bool answerCaptures = true;
    std::atomic<int> lastTag{0};
    void RequestCaptureFor(int tag, const QString &path, bool crop, QRect rect, bool deskew, int angle) override
    {
        // Stored before anything is recorded or reported, so whoever sees the line or the signal
        // already finds the tag of that request. The recorded line leaves the tag out.
        lastTag = tag;
        Add(QStringLiteral("RequestCaptureFor(%1,%2,%3,%4,%5)").arg(path).arg(crop).arg(R(rect)).arg(deskew).arg(angle));
        if (answerCaptures)
            emit CaptureDone(tag, int(Write(path)));
    }
    // What CaptureToFile writes at path.
    CaptureOutcome Write(const QString &path)
    {
        // Nothing at the path is touched here, so a picture left by an earlier capture stays.
        if (captureImage.isNull())
            return CaptureOutcome::NoPicture;
        // Written and flushed by hand: QImage::save does not see a failed final write.
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        // The format follows the file's suffix. The pointer from constData() belongs to a
        // temporary that lives until the end of this statement, so it must not be kept in a
        // variable for later use.
        captureImage.save(&buffer, QFileInfo(path).suffix().toLatin1().constData());
        QFile file(path);
        // The steps run in this order and stop at the first failure. Opening for writing empties
        // an old file, so a NotSaved after that point can leave an empty or partial one.
        const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush();
        return written ? CaptureOutcome::Saved : CaptureOutcome::NotSaved;
    }
    void SetFrameProcessing(bool on) override { Add(QStringLiteral("SetFrameProcessing(%1)").arg(on)); }
    // The sizes the view said it draws at, apart from the calls (every layout tells one).
    void SetShownSize(QSize size) override
    {
        QMutexLocker lock(&m_lock);
        m_shownSizes << size;
    }
    QList<QSize> ShownSizes() const
    {
        QMutexLocker lock(&m_lock);
        return m_shownSizes;
    }
    void SetColorModeColor() override { Add(QStringLiteral("SetColorModeColor")); }
    void SetColorModeInverse() override { Add(QStringLiteral("SetColorModeInverse")); }
    void SetColorModeGray() override { Add(QStringLiteral("SetColorModeGray")); }
    void SetColorModeBinary() override { Add(QStringLiteral("SetColorModeBinary")); }
    void SetThresholdOn(bool on) override { Add(QStringLiteral("SetThresholdOn(%1)").arg(on)); }
    void SetAutoScan(bool on) override { Add(QStringLiteral("SetAutoScan(%1)").arg(on)); }
    void StopPreview() override { Add(QStringLiteral("StopPreview")); }
    void StartPreview() override { Add(QStringLiteral("StartPreview")); }
    void StartPreviewSize1() override { Add(QStringLiteral("StartPreviewSize1")); }
    void ReopenDevice() override { Add(QStringLiteral("ReopenDevice")); }
    void SetOutputType(int type) override { Add(QStringLiteral("SetOutputType(%1)").arg(type)); }
    bool SetResolution(int index) override
    {
        Add(QStringLiteral("SetResolution(%1)").arg(index));
        // The report goes out before the function returns, so a directly connected receiver runs
        // before the caller learns the result. A refusal is still recorded but reports nothing.
        if (resolutionOk && switchesAtOnce) // as the USB camera's adapter does
            emit ChangedResolut();
        return resolutionOk;
    }
    int QueryResolutionCount() override { return resolutionCount; }
    // Sizes grow with the index: 0 gives 640 x 480 and 3 gives 2560 x 1920. Tests work out the
    // expected label from the same rule.
    QSize GetResolutionSize(int index) override { return QSize(640 * (index + 1), 480 * (index + 1)); }
    int GetResolutionPosition() override { return resolutionPosition; }
    bool HasFirstFrame() override { return firstFrame; }
    bool HasMainCamera() override { return true; }
    bool SelectModelPreset(int mode) override
    {
        Add(QStringLiteral("SelectModelPreset(%1)").arg(mode));
        return presetHeld;
    }
    void ApplyModelPreset() override { Add(QStringLiteral("ApplyModelPreset")); }
    // A run started ahead and named is recorded as the recognition of its picture into the
    // document: "RecognizeFile(output,picture,crop,rect)".
    void RecognizeAhead(const QString &picture, bool crop, QRect rect) override
    {
        // Keeps the argument text until a document name arrives; NameRecognition then puts the
        // name in front of it.
        ahead = QStringLiteral("%1,%2,%3").arg(picture).arg(crop).arg(R(rect));
        Add(QStringLiteral("RecognizeAhead(%1)").arg(ahead));
    }
    void NameRecognition(const QString &output) override
    {
        // Both texts go in with one arg() call, so a percent sign in the output path is not taken
        // for a place to fill. An empty ahead afterwards shows the run was used up.
        Add(QStringLiteral("RecognizeFile(%1,%2)").arg(output, ahead));
        ahead.clear();
    }
    void DropRecognition() override
    {
        Add(QStringLiteral("DropRecognition"));
        ahead.clear();
    }
    QString ahead; // the run started ahead and not yet named or dropped
    QPolygon GetDocumentCorners() override { return corners; }
    QPolygon corners;

    static QString R(QRect r)
    {
        // QRect(10, 20, 100, 50) reads "10 20 100x50" and an empty rectangle at the origin "0 0
        // 0x0". Public, so that tests build their expected lines with the same text.
        return QStringLiteral("%1 %2 %3x%4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }

private:
    void Add(const QString &call)
    {
        QMutexLocker lock(&m_lock);
        m_calls << call;
    }
    // Guards the call lines and the shown sizes; mutable, so the const readers can lock it. The
    // plain fields above are read and written without it.
    mutable QMutex m_lock;
    QStringList m_calls;
    QList<QSize> m_shownSizes;
};

// Answers from its fields; every call through the port is named in PortCalls(), so a test can
// tell how often the page reaches up into the main window.
class FakeVideoHost : public VideoHost
{
public:
    ViewType viewType = ViewType::Video;
    bool paused = false;
    bool autoCrop = false;
    LiveViewAngle angle;
    bool scanTip = true;
    QRect geometry{0, 0, 1024, 768};
    QString folder = QStringLiteral("/tmp");
    QString lastName;
    int videoSize = -1;
    // Counts the writes, since videoSize alone cannot show that the same index was stored twice.
    int videoSizeWrites = 0;
    QString moreScanText;
    Qt::CursorShape mainCursor = Qt::ArrowCursor;
    int markCurBtn = 121;
    int curTool = 1;
    int switchAutoCrop = 0;
    QStringList events;
    int nameCounter = 0;

    QStringList PortCalls() const
    {
        QMutexLocker lock(&m_callLock);
        return m_portCalls;
    }
    void ClearPortCalls()
    {
        QMutexLocker lock(&m_callLock);
        m_portCalls.clear();
    }

    ViewType CurViewType() const override { return Answer("CurViewType", viewType); }
    bool IsPaused() const override { return Answer("IsPaused", paused); }
    void SetPaused(bool on) override
    {
        Called("SetPaused");
        paused = on;
    }
    bool AutoCrop() const override { return Answer("AutoCrop", autoCrop); }
    void SwitchAutoCrop() override
    {
        Called("SwitchAutoCrop");
        autoCrop = !autoCrop;
        ++switchAutoCrop;
    }
    LiveViewAngle &LiveAngle() override
    {
        Called("LiveAngle");
        // Hands out the object itself, so a page that keeps the reference can turn the angle later
        // without another recorded call, and the test sees the change in its angle field.
        return angle;
    }
    bool ScanTip() const override { return Answer("ScanTip", scanTip); }
    std::optional<ColorMode> colorMode; // none until a command sets it
    void SetColorMode(ColorMode mode) override
    {
        Called("SetColorMode");
        colorMode = mode;
    }
    QRect MainGeometry() const override { return Answer("MainGeometry", geometry); }
    QString NewSaveFileName() override
    {
        Called("NewSaveFileName");
        // Counts up before use: the first name is snap1.jpg, the next snap2.jpg. No file is made;
        // the name is already the last one before its picture exists.
        lastName = folder + QStringLiteral("/snap%1.jpg").arg(++nameCounter);
        return lastName;
    }
    void PictureTookName(const QString &asked, const QString &taken) override
    {
        Called("PictureTookName");
        // Takes the new name only while the asked one is still the latest; if another name was
        // given out meanwhile, that one stays.
        if (lastName == asked)
            lastName = taken;
    }
    QString PictureFolder() const override { return Answer("PictureFolder", folder); }
    QString LastImageName() const override { return Answer("LastImageName", lastName); }
    void SetVideoSizeSetting(int index) override
    {
        Called("SetVideoSizeSetting");
        videoSize = index;
        ++videoSizeWrites;
    }
    void SetMoreScanText(const QString &textId) override
    {
        Called("SetMoreScanText");
        moreScanText = textId;
    }
    void SetMainCursor(Qt::CursorShape shape) override
    {
        Called("SetMainCursor");
        mainCursor = shape;
    }
    int MarkToolbarCurBtnID() const override { return Answer("MarkToolbarCurBtnID", markCurBtn); }
    void HideMarkPopups() override
    {
        Called("HideMarkPopups");
        events << QStringLiteral("hideMarkPopups");
    }
    int GetCurToolType() const override { return Answer("GetCurToolType", curTool); }
    void SetCurToolType(int type) override
    {
        Called("SetCurToolType");
        curTool = type;
    }
    int GetToolMarkType(int toolType) const override
    {
        // Tool 1 answers 8 and the others 100 plus their number, so tool 4 gives 104 and the
        // answer tells which tool was asked about.
        return Answer("GetToolMarkType", toolType == 1 ? 8 : 100 + toolType);
    }
    int GetToolPenWidth(int) const override { return Answer("GetToolPenWidth", 5); }
    void SlotBarcode() override
    {
        Called("SlotBarcode");
        events << QStringLiteral("barcode");
    }
    void SlotDesktopScan() override
    {
        Called("SlotDesktopScan");
        events << QStringLiteral("desktop");
    }
    void OpenZoomViewer() override
    {
        Called("OpenZoomViewer");
        events << QStringLiteral("zoomviewer");
    }
    void ShowPropertyPanel() override
    {
        Called("ShowPropertyPanel");
        events << QStringLiteral("property");
    }
    void OpenInDirectoryPage(const QString &dir, const QString &file) override
    {
        Called("OpenInDirectoryPage");
        events << QStringLiteral("open(%1,%2)").arg(dir, file);
    }
    // Views made with a mark host get their own annotation layers.
    IMarkHost *markHost = nullptr;
    IMarkHost *GetMarkHost() const override { return Answer("GetMarkHost", markHost); }

private:
    void Called(const char *name) const
    {
        QMutexLocker lock(&m_callLock);
        // Const, with a mutable list and lock, because the const getters of the port have to be
        // recorded too.
        m_portCalls << QLatin1String(name);
    }
    template <typename T>
    T Answer(const char *name, T value) const
    {
        // Records the call, then passes back the value the getter read from its field, which keeps
        // those getters to one line.
        Called(name);
        return value;
    }
    mutable QMutex m_callLock;
    mutable QStringList m_portCalls;
};

// Holds the two texts the page reads as count and interval, and a flag in place of a window. Texts
// are handed over as typed, so a test can put in empty or senseless ones.
class FakeMoreSnap : public MoreSnapPopup
{
public:
    bool shown = false;
    QString count, interval;
    bool IsShown() const override { return shown; }
    void Show() override { shown = true; }
    void Hide() override { shown = false; }
    QString CountText() const override { return count; }
    QString IntervalText() const override { return interval; }
    QSize Size() const override { return QSize(200, 100); }
    void MoveTo(QPoint) override {}
};

#include <ostream>

// gtest finds these by the type of their argument, so they must stay in the global namespace with
// QString and be declared before the assertions that print it.
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}

// Entries are joined with " | ", so a failed comparison of call lists reads as one line.
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral(" | ")).toStdString() << ']';
}
