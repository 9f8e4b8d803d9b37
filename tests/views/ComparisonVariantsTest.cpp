// The comparison page of each program, one table with a column per program: the pane
// grid, the layout buttons, toolbars per pane, the pane count's bound, commands off the
// page, imports and what a pane asks of the main window.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "HostilePictures.h"
#include "QContrastToolBar.h"
#include "QSnapTipWidget.h"
#include "QVirBtton.h"

#include <QScreen>
#include <QTest>

#include <map>

namespace {

struct Variant {
    const char *name;
    BuildTraits traits;
    const char *layoutFile; // the program's toolbar layout under the source tree
    std::vector<QRect> threePanes;
    int panesAfter501;
    bool toolbarsOnTwelve;
    int countAfter25;
    bool splitDialog;
    bool translucent;
    int scanAngle;         // 301 with the main window at 90 degrees
    int zoomViewerCalls;   // 137 and 138 on a pane
    std::map<int, int> marker; // layout button -> marker x at scale 1
};

const Variant kVariants[] = {
    {"usb", BuildTraits::usb(), "/res/UI/resource/UI/ToolBars.xml",
     {QRect(2, 2, 338, 713), QRect(342, 2, 338, 713), QRect(682, 2, 338, 713)}, 3, false, 18, true, false,
     90, 1, {{501, 735}, {502, 690}, {504, 780}}},
    {"wifi", BuildTraits::wifi(), "/res/wifi/UI/resource/UI/ToolBars.xml",
     {QRect(2, 2, 508, 355), QRect(512, 2, 508, 355), QRect(2, 359, 508, 355)}, 1, true, 25, false, true,
     0, 0, {{501, 690}, {502, 735}, {504, 780}}},
};

class ComparisonVariants : public CompareFixture
{
protected:
    void count(int n)
    {
        page->SetPaneCount(n);
        page->ChangePaneCount();
    }
};

TEST_F(ComparisonVariants, PaneGridAt1024x768)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Open();
        EXPECT_EQ(page->testAttribute(Qt::WA_TranslucentBackground), v.translucent);
        EXPECT_EQ(page->GetSplitDialog() != nullptr, v.splitDialog);
        const std::vector<QRect> common[] = {
            {QRect(2, 2, 1019, 713)},
            {QRect(2, 2, 508, 713), QRect(512, 2, 508, 713)},
            v.threePanes,
            {QRect(2, 2, 508, 355), QRect(512, 2, 508, 355), QRect(2, 359, 508, 355), QRect(512, 359, 508, 355)},
        };
        for (int n = 1; n <= 4; ++n) {
            count(n);
            ASSERT_EQ(page->Panes().size(), n);
            for (int i = 0; i < n; ++i) {
                EXPECT_EQ(pane(i)->geometry(), common[n - 1][size_t(i)]) << n << " panes, pane " << i;
                EXPECT_EQ(pane(i)->Home(), pane(i)->pos());
            }
        }
        count(12);
        for (QConstrastSigWidget *p : page->Panes())
            EXPECT_EQ(p->GetToolbar()->isVisible(), v.toolbarsOnTwelve);
        count(25);
        EXPECT_EQ(page->Panes().size(), v.countAfter25);
        page.reset();
    }
}

TEST_F(ComparisonVariants, LayoutButtonsKeepPaneZeroAndTheMarkerStandsOnTheirButton)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Open();
        pane(0)->LoadPicture(picture(QStringLiteral("zero.png"), Qt::red));
        ASSERT_TRUE(waitFor([&] { return !pane(0)->IsLoading(); }));
        page->HandleBtnInd(CommandIds::SplitFour);
        page->HandleBtnInd(CommandIds::SplitThree);
        ASSERT_EQ(page->Panes().size(), v.panesAfter501);
        EXPECT_EQ(view(0)->CurrentImage().pixelColor(0, 0), QColor(Qt::red)) << "pane 0 keeps its picture";

        // The bar of the program's own layout.
        QContrastToolBar *bar = page->GetToolbar();
        bar->ClearBttons();
        ASSERT_TRUE(bar->LoadXml(source + QLatin1String(v.layoutFile)));
        for (auto [id, x] : v.marker) {
            bar->OnBtClick(id);
            QVirBtton *button = bar->FindBtton(id);
            ASSERT_NE(button, nullptr) << id;
            EXPECT_EQ(bar->MarkerX(), x) << id;
            EXPECT_EQ(bar->MarkerX(), button->GetRect().x()) << id;
        }
        page.reset();
    }
}

// A picture a pane opens is read by the program's bounded decoder: a file that claims far more
// than it holds is refused with the program's message or shown at the scale the pane can show.
TEST_F(ComparisonVariants, PicturesClaimingHugeSizesAreRefusedOrShownReduced)
{
    Open();
    const QSize reach = (pane(0)->screen() ? pane(0)->screen()->size() : pane(0)->size()) * 2;
    for (const HostilePictures::Case &c : HostilePictures::all()) {
        if (!c.shown)
            continue;
        SCOPED_TRACE(qPrintable(c.name));
        const QString path = QDir(dir.path()).filePath(QStringLiteral("hostile.%1").arg(c.suffix));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(c.bytes);
        file.close();
        ui.calls.clear();
        pane(0)->LoadPicture(path);
        ASSERT_TRUE(waitFor([&] { return !pane(0)->IsLoading(); }));
        EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::Message).size(), *c.shown ? 0u : 1u);
        const QSize shown = view(0)->CurrentImage().size();
        if (*c.shown)
            EXPECT_TRUE(shown.width() <= 2 * reach.width() && shown.height() <= 2 * reach.height())
                << shown.width() << "x" << shown.height();
    }
}

TEST_F(ComparisonVariants, ImportFillsThePanesInOrderAndOffThePageNothingActs)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Open();
        const size_t dialogs = ui.callsOf(FakeUiServices::Kind::OpenFiles).size();
        const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
        QStringList files;
        for (int i = 0; i < 6; ++i)
            files << picture(QStringLiteral("f%1.png").arg(i), colours[i]);
        ui.filesAnswers.push_back(files);
        page->HandleBtnInd(CommandIds::Import);
        settlePanes();
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(view(i)->CurrentImage().pixelColor(0, 0), colours[i]) << i;

        // Any other page shown: neither layouts, the lock, a reset, nor tools act here.
        host->viewType = ViewType::Video;
        QConstrastSigWidget *before = pane(1);
        page->MakeCurrent(before);
        for (int id : {501, 502, 504, 304, 507, 506, 40, 110})
            page->HandleBtnInd(id);
        EXPECT_EQ(page->Panes().size(), 4);
        EXPECT_FALSE(page->IsLocked());
        EXPECT_EQ(pane(1), before);
        EXPECT_EQ(view(1)->GetAngle(), 0);
        EXPECT_EQ(ui.callsOf(FakeUiServices::Kind::OpenFiles).size(), dialogs + 1);
        page.reset();
    }
}

// The toolbar's collapse handle takes the press in every layout, whatever layout came before:
// the panes a layout adds lie under the bar as the first ones do (the lower row reaches under
// the handle). A press through the window, as the window system delivers it.
TEST_F(ComparisonVariants, TheToolbarsHandleTakesThePressInEveryLayout)
{
    struct Step
    {
        int button; // a layout button, or 0 for the count below (the custom layout)
        int count;
    };
    const struct
    {
        const char *name;
        std::vector<Step> steps;
    } walks[] = {
        {"two, then four", {{CommandIds::SplitTwo, 0}, {CommandIds::SplitFour, 0}}},
        {"three, then four", {{CommandIds::SplitThree, 0}, {CommandIds::SplitFour, 0}}},
        {"two, then three", {{CommandIds::SplitTwo, 0}, {CommandIds::SplitThree, 0}}},
        {"one, then custom six, then twelve", {{0, 1}, {0, 6}, {0, 12}}},
    };
    const QSize screens[] = {{1024, 768}, {1920, 1080}};
    for (const Variant &v : kVariants)
        for (const QSize screen : screens)
            for (const auto &walk : walks) {
                SCOPED_TRACE(testing::Message() << v.name << " " << screen.width() << "x" << screen.height() << ", "
                                                << walk.name);
                const BuildTraits::TestGuard guard(v.traits);
                ForceScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen - QSize(0, 28)));
                Open();
                page->resize(screen);
                page->SetViewRect(0, 0, screen.width(), screen.height());
                QContrastToolBar *bar = page->GetToolbar();
                for (const Step &step : walk.steps) {
                    if (step.button)
                        page->HandleBtnInd(step.button);
                    else
                        count(step.count);
                    (void)bar->grab(); // the handle's place is known once the bar is painted
                    for (const bool collapse : {true, false}) {
                        // The handle's part that shows (folded, the bar keeps only its top edge).
                        const QRect handle = bar->GetHandleRect() & bar->rect();
                        ASSERT_FALSE(handle.isEmpty());
                        const QPoint at = bar->mapTo(page.get(), handle.center());
                        QWidget *under = page->childAt(at);
                        EXPECT_TRUE(under == bar || bar->isAncestorOf(under)) << "a pane lies over the handle";
                        QTest::mouseClick(page->windowHandle(), Qt::LeftButton, {}, at);
                        EXPECT_EQ(bar->IsCollapsed(), collapse) << "after " << page->Panes().size() << " panes";
                    }
                }
                page.reset();
            }
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
}

// A pane shows the busy cursor over its picture from the moment the decode begins until the
// picture is there, then the tool's cursor again (the page's, which the pane's view takes on).
TEST_F(ComparisonVariants, APaneWaitingForItsPictureShowsTheBusyCursor)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Open();
        page->HandleBtnInd(CommandIds::MarkPen1); // a drawing tool: the cross over the panes
        const Qt::CursorShape tool = pane(0)->cursor().shape();
        pane(0)->LoadPicture(picture(QStringLiteral("wait.png")));
        ASSERT_TRUE(pane(0)->IsLoading());
        EXPECT_EQ(view(0)->cursor().shape(), Qt::BusyCursor);
        settlePanes();
        EXPECT_EQ(view(0)->cursor().shape(), tool);
        page.reset();
    }
}

TEST_F(ComparisonVariants, SnapshotTipAndWhatAPaneAsksOfTheMainWindow)
{
    for (const Variant &v : kVariants) {
        SCOPED_TRACE(v.name);
        const BuildTraits::TestGuard guard(v.traits);
        Open();
        page->HandleBtnInd(CommandIds::Scan);
        ASSERT_NE(page->GetSnapTip(), nullptr);
        // Centred in the window it belongs to, within the work area.
        const QPoint centre = QRect(page->GetSnapTip()->mapToGlobal(QPoint(0, 0)), page->GetSnapTip()->size()).center();
        const QRect room = QRect(page->window()->mapToGlobal(QPoint(0, 0)), page->window()->size()) & GetAvailableRect();
        EXPECT_LE((centre - room.center()).manhattanLength(), 2) << centre.x() << "," << centre.y();

        host->captureImage = QImage(64, 48, QImage::Format_RGB32);
        host->captureImage.fill(Qt::darkGreen);
        pane(0)->HandleBtnInd(CommandIds::ScanToCompare);
        settlePanes();
        ASSERT_EQ(host->captureAngles.size(), 1);
        EXPECT_EQ(host->captureAngles[0], v.scanAngle);
        EXPECT_EQ(view(0)->CurrentImage().size(), QSize(64, 48));
        pane(1)->HandleBtnInd(CommandIds::ZoomViewer);
        pane(1)->HandleBtnInd(CommandIds::DesktopScan);
        EXPECT_EQ(host->zoomViewerCalls, v.zoomViewerCalls);
        EXPECT_EQ(host->desktopScanCalls, v.zoomViewerCalls);
        page.reset();
    }
}

} // namespace
