// The snapshot tips of both programs' video and comparison pages, one table: the Wi-Fi tips
// are windows of their own above all others, modal while they show and up until closed; the
// USB tips lie over their page for a few seconds and leave the page's buttons working.
#include "CommandIds.h"
#include "CompareFakes.h"
#include "QContrastToolBar.h"
#include "QSnapTipWidget.h"
#include "QVirBtton.h"
#include "TestTime.h"
#include "WifiPageFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QFontMetrics>
#include <QSignalSpy>
#include <QTest>
#include <QWindow>

#include <functional>

namespace {

// The four tips: each program's video page and comparison page.
struct TipForm
{
    const char *name;
    Variant program;
    bool comparison;
};
const TipForm kTipForms[] = {
    {"Wi-Fi video page", Variant::Wifi, false},
    {"Wi-Fi comparison page", Variant::Wifi, true},
    {"USB video page", Variant::Usb, false},
    {"USB comparison page", Variant::Usb, true},
};

class SnapTipForms : public CompareFixture
{
protected:
    // The video page's tip after a capture; what a press on the zoom-in button of its bar did.
    QSnapTipWidget *VideoPageTip(Variant v, const QString &file = QString(), QSize screen = QSize(1024, 768))
    {
        rig.Make(v == Variant::Usb ? VideoPageParts::usb() : WifiVideoPage::Parts(camera.Readings()));
        rig.host.geometry = QRect(QPoint(0, 0), screen);
        if (!file.isEmpty()) {
            rig.host.lastName = file;
            rig.host.folder = QFileInfo(file).path();
        }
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
    QSnapTipWidget *ComparisonTip(QSize screen = QSize(1024, 768))
    {
        Open();
        host->mainGeometry = QRect(QPoint(0, 0), screen);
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
    for (const TipForm &r : kTipForms) {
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

// Without a window manager another program's window can cover the Wi-Fi tip; the program it
// blocks then ignores every click. A click on one of the program's windows asks for the focus:
// the tip comes forward and takes it, on both pages.
TEST_F(SnapTipForms, AWindowTheWifiTipBlocksBringsTheTipForward)
{
    const BuildTraits::TestGuard guard(BuildTraits::wifi());
    for (const bool comparison : {false, true}) {
        SCOPED_TRACE(comparison ? "comparison page" : "video page");
        QSnapTipWidget *tip = comparison ? ComparisonTip() : VideoPageTip(Variant::Wifi);
        ASSERT_NE(tip, nullptr);
        ASSERT_TRUE(tip->isVisible());
        QWidget *blocked = comparison ? page->window() : &rig.mainWnd;
        blocked->show();
        ASSERT_NE(blocked->windowHandle(), nullptr);
        blocked->windowHandle()->requestActivate();
        EXPECT_TRUE(QTest::qWaitFor([&] { return QGuiApplication::focusWindow() == tip->windowHandle(); },
                                    ScaledMs(5000)))
            << "the blocked window kept the focus";
        tip->hide();
        rig.page.reset();
        page.reset();
    }
}

// A snapshot saved into a long work folder (about 280 bytes, as a teacher's nested lesson
// folders make it): every tip, on a small, the usual and a large screen and in English and
// Chinese, stays on the screen with its title, the file's name and its close button in sight;
// the folder is shortened in its middle.
TEST_F(SnapTipForms, ALongWorkFolderKeepsEveryTipOnTheScreen)
{
    QString folder = dir.path() + QStringLiteral("/lessons");
    for (int i = 0; folder.toUtf8().size() < 270; ++i)
        folder += QStringLiteral("/Physics_Class_%1_Lesson_Recordings_\u7269\u7406").arg(i);
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString name = QStringLiteral("20261214150000.png");
    const QString file = folder + QLatin1Char('/') + name;
    ASSERT_GT(file.toUtf8().size(), 280);
    pictureFolder = folder; // where the comparison page saves its snapshot
    const QSize screens[] = {{800, 600}, {1024, 768}, {1920, 1080}};
    const char *languages[] = {"1", "0"};
    for (const TipForm &form : kTipForms)
        for (const QSize screen : screens)
            for (const char *language : languages) {
                SCOPED_TRACE(testing::Message() << form.name << " " << screen.width() << "x" << screen.height()
                                                << " language " << language);
                ASSERT_TRUE(LoadLanguage(QLatin1String(language)));
                ForceScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen - QSize(0, 28)));
                const BuildTraits::TestGuard guard(form.program == Variant::Wifi ? BuildTraits::wifi()
                                                                                 : BuildTraits::usb());
                QSnapTipWidget *tip = form.comparison ? ComparisonTip(screen) : VideoPageTip(form.program, file, screen);
                ASSERT_NE(tip, nullptr);
                ASSERT_TRUE(tip->isVisible());
                // Where it lies on the screen: a window by itself, else over its page at (0, 0).
                const QRect onScreen(tip->pos(), tip->size());
                EXPECT_TRUE(QRect(QPoint(0, 0), screen).contains(onScreen))
                    << onScreen.x() << "," << onScreen.y() << " " << onScreen.width() << " x " << onScreen.height();
                EXPECT_TRUE(tip->rect().contains(tip->GetCloseRect())) << "the close button";
                const QString shown = tip->GetShownPath();
                EXPECT_TRUE(shown.endsWith(QLatin1Char('/') + (form.comparison ? QFileInfo(tip->GetFilePath()).fileName()
                                                                               : name)))
                    << "the file's name: " << shown.toStdString();
                EXPECT_LT(shown.size(), tip->GetFilePath().size()) << "the folder shortened";
                EXPECT_LT(QFontMetrics(tip->font()).horizontalAdvance(shown), tip->width()) << "the path within the tip";
                QImage painted(tip->size(), QImage::Format_ARGB32);
                tip->render(&painted); // the links are placed by the paint
                for (const QRect link : {tip->GetOpenFileRect(), tip->GetOpenFolderRect()})
                    EXPECT_TRUE(tip->rect().contains(link)) << "a link";
                // The close button closes it.
                const QPoint close = tip->GetCloseRect().center();
                QMouseEvent press(QEvent::MouseButtonPress, QPointF(close), tip->mapToGlobal(QPointF(close)),
                                  Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
                QApplication::sendEvent(tip, &press);
                EXPECT_FALSE(tip->isVisible());
                rig.page.reset();
                page.reset();
            }
    ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 740));
    ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
}

} // namespace
