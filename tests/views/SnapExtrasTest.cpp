// The snapshot page's drag-out and the timed multi-snapshot pop-up.
#include "CommandIds.h"
#include "EventWait.h"
#include "FailureTexts.h"
#include "FakeUiServices.h"
#include "FullDisk.h"
#include "ICommandSink.h"
#include "LangPackage.h"
#include "QMoreSnapWidget.h"
#include "QSnapWidget.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "VideoFakes.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

namespace {

// Counts the paint events a widget gets.
class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        // Paint events are counted as they are delivered to the watched widget, before it handles
        // them.
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false passes the event on, so the widget still paints while it is being
        // counted.
        return false;
    }
};

QImage Frame(QColor c)
{
    QImage img(320, 240, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

class SnapPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        device.captureImage = Frame(Qt::darkCyan);
        values.format = QStringLiteral("PNG");
        // The lambda copies values each time the page asks, so a test may change the fields after
        // SetUp and the next capture sees them.
        snap = std::make_unique<QSnapWidget>(nullptr, &device, [this] { return values; });
    }

    FakeUiServices ui;
    FakeVideoDevice device;
    QSnapWidget::CaptureValues values;
    // Declared last and so destroyed first: the page holds the address of device and a lambda that
    // reads values, and both must outlive it.
    std::unique_ptr<QSnapWidget> snap;
};

TEST_F(SnapPage, RepaintsForNewFramesOnlyWhileActive)
{
    PaintCounter counter;
    snap->show();
    ASSERT_TRUE(waitFor([&] { return snap->isVisible(); }));
    // The paints that come with first showing the window are let through before the counter is
    // installed, otherwise the check for zero below could fail on them.
    QApplication::processEvents();
    snap->installEventFilter(&counter);

    snap->SetActive(false);
    // join() makes sure the frame has been offered before the test goes on. A repaint it caused
    // would still have to run on the GUI thread, which is why a wait follows.
    std::thread([&] { snap->Feed().Offer(Frame(Qt::red)); }).join();
    // The condition never holds, so this spends the whole time and gives an unwanted repaint the
    // chance to show up.
    waitFor([] { return false; }, 100);
    EXPECT_EQ(counter.paints, 0);
    EXPECT_EQ(snap->CurrentImage().pixelColor(0, 0), QColor(Qt::red)) << "stored all the same";

    snap->SetActive(true);
    std::thread([&] { snap->Feed().Offer(Frame(Qt::blue)); }).join();
    EXPECT_TRUE(waitFor([&] { return counter.paints > 0; }));

    snap->hide();
    EXPECT_FALSE(snap->IsActive()) << "hiding ends the frames' repaints";
}

TEST_F(SnapPage, NullFramesFromCameraThreadsRaiseOneBoxOnTheGuiThread)
{
    std::thread([&] {
        for (int i = 0; i < 20; ++i)
            snap->Feed().Offer(QImage());
    }).join();
    // The camera thread has ended but the GUI thread has not yet waited for events, so a call
    // recorded by now could only have been made directly from the camera thread.
    EXPECT_TRUE(ui.calls.empty()) << "nothing modal on the camera thread";
    waitFor([] { return false; }, 100);
    // Twenty null frames are folded into one message, and none of them raises the frame count.
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_ImageEmpty")));
    EXPECT_EQ(snap->FrameCount(), 0);
}

TEST_F(SnapPage, PrepareDragCapturesAFreshFileInThePrivateFolder)
{
    values.crop = true;
    values.selection = QRect(10, 20, 100, 80);
    values.deskew = true;
    values.angle = 90;
    auto data = snap->PrepareDrag();
    ASSERT_TRUE(data.has_value());
    const QFileInfo file(data->path);
    EXPECT_EQ(file.absolutePath(), QDir(TempFolder::Path()).absolutePath());
    // The number after image0000 is not padded: 7 gives image00007.PNG and 9999 gives
    // image00009999.PNG. The ending is the format set in SetUp.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^image0000\\d{1,4}\\.PNG$")).match(file.fileName()).hasMatch())
        << file.fileName().toStdString();
    // The mask keeps just the three listed permission bits, and comparing the result with an empty
    // set demands that none of them is on.
    EXPECT_EQ(QFileInfo(TempFolder::Path()).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::ReadGroup),
              QFileDevice::Permissions());
    const QStringList captures = device.CallsNamed(QStringLiteral("CaptureToFile"));
    ASSERT_EQ(captures.size(), 1);
    // The recorded call shows the values set above reaching the camera: QRect(10, 20, 100, 80)
    // appears as "10 20 100x80" and the angle as 90. The path must be the very one returned in
    // data, so the capture and the drag name the same file.
    EXPECT_EQ(captures[0], QStringLiteral("CaptureToFile(%1,1,10 20 100x80,1,90,0)").arg(data->path));
    ASSERT_EQ(data->mime->urls().size(), 1);
    EXPECT_EQ(data->mime->urls()[0], QUrl::fromLocalFile(data->path));
    // The frame given to the camera is 320 wide and opaque, so the width of 200 and the alpha of
    // 180 belong to the translucent picture made for the drag.
    EXPECT_EQ(data->picture.width(), 200);
    EXPECT_EQ(data->picture.toImage().pixelColor(5, 5).alpha(), 180);
    // PrepareDrag leaves its file on disk for whoever receives the drop, so the test has to delete
    // it.
    QFile::remove(data->path);
}

TEST_F(SnapPage, AnOldFileOfTheSameNameNeverPassesForTheCapture)
{
    // Every name a drag can take holds an old picture; the camera writes nothing.
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        Frame(Qt::yellow).scaled(2, 2).save(&buffer, "PNG");
    }
    // With r from 0 to 9999 and no padding this yields 10000 different names, so whichever number
    // the drag picks, a readable old PNG is already there.
    const auto name = [](int r) { return TempFolder::File(QStringLiteral("image0000%1.PNG").arg(r)); };
    for (int r = 0; r < 10000; ++r) {
        QFile f(name(r));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(png);
    }
    device.captureImage = QImage();
    // A file that exists and decodes is not enough to count as a capture: with nothing new written
    // the result must be empty.
    EXPECT_FALSE(snap->PrepareDrag().has_value());
    for (int r = 0; r < 10000; ++r)
        QFile::remove(name(r));
}

TEST_F(SnapPage, PressDragsTheCaptureOrReportsAFolderThatCannotTakeItOrAnEmptyImage)
{
    QTest::mouseClick(snap.get(), Qt::LeftButton, {}, QPoint(50, 50));
    auto drags = ui.callsOf(FakeUiServices::Kind::Drag);
    ASSERT_EQ(drags.size(), 1u);
    ASSERT_EQ(drags[0].detail.size(), 1);
    // The drag's detail holds the URL as text, so it is turned back into a local path before the
    // file is looked up.
    const QString path = QUrl(drags[0].detail[0]).toLocalFile();
    EXPECT_TRUE(path.startsWith(TempFolder::Path()));
    EXPECT_FALSE(QImage(path).isNull());
    EXPECT_EQ(snap->cursor().shape(), Qt::ClosedHandCursor);
    QFile::remove(path);

    // A picture the folder cannot take is the folder's fault, not the camera's.
    ui.calls.clear();
    {
        // disk lives only for this block, so just the one click runs while it is active and the
        // later steps find the folder usable again.
        FullDisk disk;
        ASSERT_TRUE(disk.active());
        QTest::mouseClick(snap.get(), Qt::LeftButton, {}, QPoint(50, 50));
    }
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Drag).empty());
    const auto messages = ui.callsOf(FakeUiServices::Kind::Message);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].icon, QMessageBox::Critical);
    // The text names the folder, which tells this failure apart from the empty image below, where
    // the folder works and the camera has no picture.
    EXPECT_EQ(messages[0].text, SnapshotCannotSaveText(TempFolder::Path()));

    ui.calls.clear();
    device.captureImage = QImage();
    QTest::mouseClick(snap.get(), Qt::LeftButton, {}, QPoint(50, 50));
    EXPECT_TRUE(ui.callsOf(FakeUiServices::Kind::Drag).empty());
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_ImageEmpty")));
}

// ---------------------------------------------------------------- the pop-up

class RecordingSink : public ICommandSink
{
public:
    QList<int> ids;
    void HandleBtnInd(int id) override { ids << id; }
};

class MoreSnap : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        parent.resize(1024, 768);
        parent.show();
    }
    // Clicks the box and types into the field laid over it.
    static void Type(QMoreSnapWidget *panel, int box, const QString &text)
    {
        // The box's rectangle is in the panel's coordinates, so the click goes to the panel. It
        // must come before the typing, because one LineEdit serves both boxes and the press
        // decides which of them receives the text.
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->Edit(box)->GetRect().center());
        QTest::keyClicks(panel->LineEdit(), text);
    }
    static void Click(QMoreSnapWidget *panel, int uID)
    {
        // The press is sent to the panel at the button's centre, not to the button. An id that no
        // button has clicks nothing and reports nothing.
        for (QVirBtton *b : panel->Buttons())
            if (b->GetID() == uID)
                QTest::mouseClick(panel, Qt::LeftButton, {}, b->GetRect().center());
    }

    FakeUiServices ui;
    QWidget parent;
};

TEST_F(MoreSnap, GeometryAndButtonsAtScaleOne)
{
    RecordingSink sink;
    QMoreSnapWidget panel(&parent, &sink);
    EXPECT_EQ(panel.size(), QSize(300, 150));
    // Centred in the 1024 x 768 parent: (1024 - 300) / 2 = 362 and (768 - 150) / 2 = 309.
    EXPECT_EQ(panel.pos(), QPoint(362, 309));
    ASSERT_TRUE(panel.Edit(0) && panel.Edit(1));
    EXPECT_EQ(panel.Edit(2), nullptr);
    EXPECT_EQ(panel.Edit(0)->GetRect(), QRect(114, 40, 100, 20));
    EXPECT_EQ(panel.Edit(1)->GetRect(), QRect(114, 70, 100, 20));
    ASSERT_EQ(panel.Buttons().size(), 2);
    EXPECT_EQ(panel.Buttons()[0]->GetRect(), QRect(270, 10, 20, 20));
    EXPECT_EQ(panel.Buttons()[1]->GetRect(), QRect(155, 110, 60, 25));
    panel.show();
    Click(&panel, 621);
    Click(&panel, 622);
    EXPECT_EQ(sink.ids, (QList<int>{621, 622}));
}

TEST_F(MoreSnap, NonDigitsWarnEmptyTheFieldAndKeepTheBox)
{
    RecordingSink sink;
    QMoreSnapWidget panel(&parent, &sink);
    panel.show();
    // The box follows the field key by key: after "1" and "2" it holds 12, then "a" raises the
    // warning and empties the field, while the box keeps 12 as the interval.
    Type(&panel, 0, QStringLiteral("12a"));
    ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(ui.calls[0].icon, QMessageBox::Warning);
    EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_InputNumber")));
    EXPECT_TRUE(panel.LineEdit()->text().isEmpty());
    EXPECT_EQ(panel.Edit(0)->GetText(), QStringLiteral("12"));
    EXPECT_EQ(panel.IntervalText(), QStringLiteral("12"));

    // A sign is no digit either: refused, and only what follows it is taken.
    ui.calls.clear();
    Type(&panel, 1, QStringLiteral("-3"));
    EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u);
    EXPECT_EQ(panel.CountText(), QStringLiteral("3"));
    // A new press opens an empty field; backspace to empty leaves the last value.
    Type(&panel, 1, QStringLiteral("7"));
    QTest::keyClick(panel.LineEdit(), Qt::Key_Backspace);
    // The count was 3 before this press. Typing 7 replaced it instead of making 37, and emptying
    // the field afterwards did not carry over to the box.
    EXPECT_EQ(panel.CountText(), QStringLiteral("7"));
    // A press elsewhere hides the typing field.
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(5, 140));
    // The point (5, 140) is inside the 300 x 150 panel but outside both boxes and both buttons.
    // With no box chosen the focus id is -1.
    EXPECT_TRUE(panel.LineEdit()->isHidden());
    EXPECT_EQ(panel.FocusId(), -1);
}

// The page's own pop-up, typed into as a user would, drives the timed run.
class TimedRun : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        ASSERT_TRUE(work.isValid());
        host.folder = work.path();
        mainWnd.resize(1024, 768);
        mainWnd.show();
        page = std::make_unique<QVideoWidget>(&mainWnd, &device, &host, &mainWnd);
        // A second is shortened to 20 ms, so a run with an interval of 1 ends quickly without
        // changing what is typed.
        page->SetSecondLength(std::chrono::milliseconds(20));
        panel = page->GetMoreSnapWidget();
    }
    void Fill(const QString &interval, const QString &count)
    {
        page->HandleBtnInd(CommandIds::MoreScan);
        // A failed ASSERT returns from this helper only; the calling test marks the failure but
        // carries on with its next line.
        ASSERT_TRUE(panel->isVisible());
        if (!interval.isEmpty())
            MoreSnap_Type(0, interval);
        if (!count.isEmpty())
            MoreSnap_Type(1, count);
    }
    void MoreSnap_Type(int box, const QString &text)
    {
        QTest::mouseClick(panel, Qt::LeftButton, {}, panel->Edit(box)->GetRect().center());
        QTest::keyClicks(panel->LineEdit(), text);
    }
    void Confirm()
    {
        for (QVirBtton *b : panel->Buttons())
            if (b->GetID() == 622)
                QTest::mouseClick(panel, Qt::LeftButton, {}, b->GetRect().center());
    }

    QTemporaryDir work;
    FakeUiServices ui;
    FakeVideoDevice device;
    FakeVideoHost host;
    QWidget mainWnd;
    // Destroyed before mainWnd, host and device, whose addresses it was given.
    std::unique_ptr<QVideoWidget> page;
    // Borrowed from page and valid only as long as that page lives; fetch it again whenever page
    // is replaced.
    QMoreSnapWidget *panel = nullptr;
};

TEST_F(TimedRun, IntervalOneCountThreeTakesThreeDistinctSnapshots)
{
    Fill(QStringLiteral("1"), QStringLiteral("3"));
    Confirm();
    EXPECT_FALSE(panel->isVisible());
    // Checked before the wait below lets the run finish, since the end of the run puts the
    // STRING_MoreScan label back.
    EXPECT_EQ(host.moreScanText, QStringLiteral("STRING_StopMoreScan"));
    ASSERT_TRUE(waitFor([&] { return !page->IsRepeatRunning(); }));
    const QStringList captures = device.CallsNamed(QStringLiteral("RequestCapture"));
    ASSERT_EQ(captures.size(), 3);
    // A set drops equal entries, so a size of 3 means no two requests were recorded with the same
    // arguments.
    EXPECT_EQ(QSet<QString>(captures.begin(), captures.end()).size(), 3);
    EXPECT_EQ(host.moreScanText, QStringLiteral("STRING_MoreScan"));
}

TEST_F(TimedRun, EmptyOrOutOfRangeValuesWarnAndStartNothing)
{
    // The rows are an empty interval, an empty count, a zero interval, an interval one second
    // longer than a day of 86400 seconds, and a zero count. An empty string makes Fill leave that
    // box untouched.
    const std::pair<const char *, const char *> table[] = {
        {"", "3"}, {"1", ""}, {"0", "3"}, {"86401", "3"}, {"1", "0"}};
    for (auto [interval, count] : table) {
        // Boxes once filled cannot be emptied: each row starts from a fresh page.
        page = std::make_unique<QVideoWidget>(&mainWnd, &device, &host, &mainWnd);
        panel = page->GetMoreSnapWidget();
        Fill(QLatin1String(interval), QLatin1String(count));
        // Cleared after the filling, so the single message counted below is the one Confirm
        // caused.
        ui.calls.clear();
        Confirm();
        EXPECT_FALSE(page->IsRepeatRunning()) << interval << " " << count;
        ASSERT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), 1u) << interval << " " << count;
        EXPECT_EQ(ui.calls[0].text, GetLangString(QStringLiteral("STRING_SetTimeSplitOrNo")));
    }
    // All five pages share this device, so one check after the loop covers every row.
    EXPECT_TRUE(device.CallsNamed(QStringLiteral("RequestCapture")).isEmpty());
}

} // namespace
