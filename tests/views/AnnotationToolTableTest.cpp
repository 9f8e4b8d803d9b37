// The annotation toolbar's tool buttons driven through the video page, a comparison pane
// and the screen layers: each sets the same tool and mark types; the cursor differs where
// the surfaces do.
#include "AnnotationFakes.h"
#include "CompareHost.h"
#include "FakeMarkLayer.h"
#include "MarkCursors.h"
#include "QConstrastSigWidget.h"
#include "QFullSrnMark.h"
#include "QVideoShowWidget.h"
#include "QVideoWidget.h"
#include "QVisualizer.h"
#include "ScreenMetrics.h"
#include "VideoFakes.h"
#include "ViewMode.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

constexpr int kToolBefore = 2;
constexpr int kMarkBefore = 99;
// Every fake host gives this mark for the current pen (tool 2).
constexpr int kPenMark = 102;

class FakeCompareHost : public CompareHost
{
public:
    int tool = kToolBefore;
    ViewType CurViewType() const override { return ViewType::Comparison; }
    QString MainCameraName() const override { return {}; }
    int MainCameraPanes() const override { return 0; }
    void SetMainCameraPanes(int) override {}
    QString AssistWindowModelId() const override { return {}; }
    bool AssistWindowOpened() const override { return false; }
    const QList<QCamaraDevice *> *DeviceList() const override { return nullptr; }
    void CaptureToFile(const QString &, int) override {}
    float ViewAngle() const override { return 0; }
    QString NewSaveFileName() override { return {}; }
    QString PictureFolder() const override { return {}; }
    QString SaveFolder() const override { return {}; }
    QRect MainGeometry() const override { return {0, 0, 1024, 768}; }
    int GetCurToolType() const override { return tool; }
    void SetCurToolType(int type) override { tool = type; }
    int GetToolMarkType(int toolType) const override { return 100 + toolType; }
    int GetToolPenWidth(int) const override { return 5; }
    void SlotDesktopScan() override {}
    void OpenZoomViewer() override {}
    void KeepToolbarsOnTop() override {}
    bool IsPortraitCamera() const override { return false; }
    void HideVideoPagePopups() override {}
    void OpenInDirectoryPage(const QString &, const QString &) override {}
};

// What one surface shows after a button.
struct Seen
{
    int tool;
    int mark;
    Qt::CursorShape cursor;
    QImage cursorPicture; // for the drawn cursors
    std::optional<ViewMode> mode; // none for the screen layers
    bool textFinished;
};

struct Row
{
    int id;
    int tool;
    int mark;
    bool finishText;
    ViewMode mode;
    // By surface: video page, pane, screen. ArrowCursor: left as it was.
    Qt::CursorShape cursor[3];
    bool screenServes;
};

constexpr Qt::CursorShape Hand = Qt::OpenHandCursor, Cross = Qt::CrossCursor, IBeam = Qt::IBeamCursor,
                          Drawn = Qt::BitmapCursor, Kept = Qt::ArrowCursor;

const Row kRows[] = {
    {121, kToolBefore, kMarkBefore, true, ViewMode::Move, {Hand, Hand, Kept}, false},
    {122, kToolBefore, kPenMark, true, ViewMode::Draw, {Drawn, Cross, Drawn}, true},
    {123, kToolBefore, kPenMark, true, ViewMode::Draw, {Drawn, Cross, Drawn}, true},
    {124, kToolBefore, kPenMark, true, ViewMode::Draw, {Drawn, Cross, Drawn}, true},
    {125, 4, 8, true, ViewMode::Draw, {Cross, Cross, Cross}, true},
    {126, 6, 1, true, ViewMode::Draw, {Drawn, Drawn, Drawn}, true},
    {127, 5, kMarkBefore, true, ViewMode::Draw, {Cross, Cross, Cross}, true},
    {128, 7, 10, false, ViewMode::Draw, {IBeam, IBeam, IBeam}, true},
    {201, kToolBefore, 3, true, ViewMode::Draw, {Cross, Kept, Cross}, true},
    {202, kToolBefore, 2, true, ViewMode::Draw, {Cross, Kept, Cross}, true},
    {203, kToolBefore, 4, true, ViewMode::Draw, {Cross, Kept, Cross}, true},
    {204, kToolBefore, 11, true, ViewMode::Draw, {Cross, Kept, Cross}, true},
    {205, kToolBefore, 9, true, ViewMode::Draw, {Cross, Kept, Cross}, true},
};

class AnnotationToolTable : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        videoHost.viewType = ViewType::Video;
        page = std::make_unique<QVideoWidget>(&mainWnd, &device, &videoHost, &mainWnd);
        page->GetView()->SetMarkLayer(&pageLayer);
        comparison = std::make_unique<QVisualizer>(nullptr, &compareHost);
        pane = comparison->Panes().first();
        pane->GetVideoShow()->SetMarkLayer(&paneLayer);
        screenHost.viewType = ViewType::Desktop;
        screenHost.lineMarkType = kPenMark;
        screen = std::make_unique<QFullSrnMark>(nullptr, &screenHost);
    }

    void Reset()
    {
        videoHost.curTool = compareHost.tool = screenHost.toolType = kToolBefore;
        pageLayer.markType = paneLayer.markType = kMarkBefore;
        screen->DrawLayer().SetMarkType(kMarkBefore);
        pageLayer.calls.clear();
        paneLayer.calls.clear();
        for (QWidget *w : {static_cast<QWidget *>(page.get()), static_cast<QWidget *>(pane),
                           static_cast<QWidget *>(&screen->InputLayer())})
            w->setCursor(Qt::ArrowCursor);
    }

    static Seen Look(int tool, int mark, const QCursor &cursor, std::optional<ViewMode> mode, bool finished)
    {
        const QImage picture = cursor.shape() == Qt::BitmapCursor ? cursor.pixmap().toImage() : QImage();
        return {tool, mark, cursor.shape(), picture, mode, finished};
    }

    Seen OnPage(int id)
    {
        page->HandleBtnInd(id);
        return Look(videoHost.curTool, pageLayer.markType, page->cursor(), page->GetView()->GetMode(),
                    pageLayer.calls.contains(QStringLiteral("FinishTextEdit")));
    }
    Seen OnPane(int id)
    {
        pane->HandleBtnInd(id);
        return Look(compareHost.tool, paneLayer.markType, pane->cursor(), pane->GetVideoShow()->GetMode(),
                    paneLayer.calls.contains(QStringLiteral("FinishTextEdit")));
    }
    Seen OnScreen(int id)
    {
        screen->HandleToolBarId(id);
        return Look(screenHost.toolType, screen->DrawLayer().Core().MarkType(), screen->InputLayer().cursor(), std::nullopt,
                    false);
    }

    QWidget mainWnd;
    FakeVideoDevice device;
    FakeVideoHost videoHost;
    FakeMarkLayer pageLayer;
    std::unique_ptr<QVideoWidget> page;
    FakeCompareHost compareHost;
    FakeMarkLayer paneLayer;
    std::unique_ptr<QVisualizer> comparison;
    QConstrastSigWidget *pane = nullptr;
    FakeHost screenHost;
    std::unique_ptr<QFullSrnMark> screen;
};

TEST_F(AnnotationToolTable, SameToolAndMarkOnEverySurface)
{
    ASSERT_EQ(videoHost.GetToolMarkType(kToolBefore), kPenMark);
    ASSERT_EQ(compareHost.GetToolMarkType(kToolBefore), kPenMark);
    for (const Row &row : kRows) {
        SCOPED_TRACE(testing::Message() << "button " << row.id);
        Reset();
        const Seen seen[3] = {OnPage(row.id), OnPane(row.id), OnScreen(row.id)};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(testing::Message() << "surface " << s);
            const bool serves = s < 2 || row.screenServes;
            EXPECT_EQ(seen[s].tool, serves ? row.tool : kToolBefore);
            EXPECT_EQ(seen[s].mark, serves ? row.mark : kMarkBefore);
            EXPECT_EQ(seen[s].cursor, row.cursor[s]);
            if (s < 2) {
                EXPECT_EQ(seen[s].mode, row.mode);
                EXPECT_EQ(seen[s].textFinished, row.finishText);
            }
        }
    }
}

TEST_F(AnnotationToolTable, DrawnCursorsFollowTheirSurface)
{
    Reset();
    // The pen picture sits differently over the page and over the screen.
    EXPECT_EQ(OnPage(122).cursorPicture, PenCursor(QPoint(-2, 2)).pixmap().toImage());
    EXPECT_EQ(OnScreen(122).cursorPicture, PenCursor(QPoint(-5, 3)).pixmap().toImage());
    // The eraser is as wide as its pen, at the view's zoom on the page and the pane.
    const int zoom = int(page->GetView()->GetZoom());
    EXPECT_EQ(OnPage(126).cursorPicture, EraserCursor(int(6 * 5 * zoom / 100.0)).pixmap().toImage());
    const int paneZoom = int(pane->GetVideoShow()->GetZoom());
    EXPECT_EQ(OnPane(126).cursorPicture, EraserCursor(int(6 * 5 * paneZoom / 100.0)).pixmap().toImage());
    screenHost.pens[6] = QPen(Qt::black, 7);
    EXPECT_EQ(OnScreen(126).cursorPicture, EraserCursor(6 * 7).pixmap().toImage());
}

TEST_F(AnnotationToolTable, OtherIdsLeaveTheToolAlone)
{
    for (int id : {120, 129, 133, 200, 206}) {
        SCOPED_TRACE(id);
        Reset();
        EXPECT_EQ(OnPage(id).tool, kToolBefore);
        EXPECT_EQ(OnPane(id).mark, kMarkBefore);
        EXPECT_EQ(OnScreen(id).cursor, Kept);
    }
}

} // namespace
