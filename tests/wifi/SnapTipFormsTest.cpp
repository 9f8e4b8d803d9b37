// The snapshot tips of both programs' video and comparison pages, one table: the Wi-Fi tips
// are windows of their own above all others, modal while they show and up until closed; the
// USB tips lie over their page for a few seconds and leave the page's buttons working.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "QContrastToolBar.h"
#include "QSnapTipWidget.h"
#include "QVirBtton.h"
#include "WifiPageFixture.h"

#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

class SnapTipForms : public CompareFixture
{
protected:
    // The video page's tip after a capture; what a press on the zoom-in button of its bar did.
    QSnapTipWidget *VideoPageTip(Variant v)
    {
        rig.Make(v == Variant::Usb ? VideoPageParts::usb() : WifiVideoPage::Parts(camera.Readings()));
        rig.host.geometry = QRect(0, 0, 1024, 768);
        rig.mainWnd.show();
        rig.page->show();
        emit device.ScanFinished();
        return rig.page->GetSnapTip();
    }
    bool VideoPageButtonActs()
    {
        QWindDnToolbar *bar = rig.page->GetBottomBar();
        // Zoom in where the layout has it, else the bar's first button (the USB bar, reading the
        // Wi-Fi layout here, keeps only the colour button).
        QVirBtton *button = bar->FindBtton(CommandIds::ZoomIn);
        for (QVirBtton *b : bar->Bttons())
            if (!button && !b->GetRect().isEmpty())
                button = b;
        if (!button)
            return false;
        QSignalSpy commands(bar, &QWindDnToolbar::PostVBtCmd);
        Press(&rig.mainWnd, bar->mapTo(&rig.mainWnd, button->GetRect().center()));
        return commands.count() > 0;
    }
    // The comparison page's tip after a page snapshot; what a press on a layout button did.
    QSnapTipWidget *ComparisonTip()
    {
        Open();
        page->HandleBtnInd(CommandIds::Scan);
        return page->GetSnapTip();
    }
    bool ComparisonButtonActs()
    {
        // A layout button that changes the page: fewer panes from four, else four again.
        const qsizetype panes = page->Panes().size();
        QContrastToolBar *bar = page->GetToolbar();
        QVirBtton *layout = bar->FindBtton(panes == 4 ? CommandIds::SplitThree : CommandIds::SplitFour);
        if (!layout)
            return false;
        Press(page.get(), bar->mapTo(page.get(), layout->GetRect().center()));
        return page->Panes().size() != panes;
    }
    // A press as the window system delivers it, which a modal window blocks.
    static void Press(QWidget *window, QPoint at)
    {
        QWindow *handle = window->windowHandle();
        ASSERT_NE(handle, nullptr);
        QTest::mouseClick(handle, Qt::LeftButton, {}, at);
        QApplication::processEvents();
    }

    FakeVideoDevice device;
    FakeCamera camera;
    VideoPageRig rig{device, dir.path()};
};

TEST_F(SnapTipForms, WifiTipsAreModalWindowsAboveAllOthersUsbTipsLieOverTheirPage)
{
    const struct
    {
        const char *name;
        Variant program;
        bool comparison;
    } rows[] = {
        {"Wi-Fi video page", Variant::Wifi, false},
        {"Wi-Fi comparison page", Variant::Wifi, true},
        {"USB video page", Variant::Usb, false},
        {"USB comparison page", Variant::Usb, true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        const bool wifi = r.program == Variant::Wifi;
        const BuildTraits::TestGuard guard(wifi ? BuildTraits::wifi() : BuildTraits::usb());
        QSnapTipWidget *tip = r.comparison ? ComparisonTip() : VideoPageTip(r.program);
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->isVisible());
        EXPECT_EQ(tip->isWindow(), wifi);
        EXPECT_EQ(tip->windowFlags().testFlag(Qt::WindowStaysOnTopHint), wifi);
        EXPECT_TRUE(tip->windowFlags().testFlag(Qt::FramelessWindowHint));
        EXPECT_EQ(QApplication::activeModalWidget() == tip, wifi);
        EXPECT_EQ(tip->HideInterval() < 0, wifi) << "up until closed";
        const bool acted = r.comparison ? ComparisonButtonActs() : VideoPageButtonActs();
        EXPECT_EQ(acted, !wifi) << "a press on the page's bar while the tip shows";
        if (wifi) { // closed, the tip leaves the page's buttons working
            tip->hide();
            EXPECT_TRUE(r.comparison ? ComparisonButtonActs() : VideoPageButtonActs()) << "after the tip";
        }
        rig.page.reset();
        page.reset();
    }
}

} // namespace
