// Every tip and box lies inside the monitor and the window it belongs to, and the program's
// floating toolbars (the palette and the wheel, which stay on top of every window) cover none of
// it: with the main window maximised, restored to 700 x 650, or maximised on a second monitor of
// another width, in both programs and both languages. The monitors come from the platform (one ctest entry per
// screen size, LUMARO_TIP_SCREENS naming its two monitors).
#include "FakeNavigationHost.h"
#include "FakeUiServices.h"
#include "LangPackage.h"
#include "ProgramMessageBox.h"
#include "QAboutDialog.h"
#include "QAutoCloseMsgBox.h"
#include "QExitTipWidget.h"
#include "QMsgWnd.h"
#include "QNavigationWidget.h"
#include "QProgramDialog.h"
#include "QSnapTipWidget.h"
#include "QTitleTip.h"
#include "QWinMarkToolBar.h"
#include "BuildTraits.h"
#include "ScreenMetrics.h"
#include "TipPlacement.h"
#include "WindowShape.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

namespace {

// Where a widget lies on the desktop; a balloon is only its balloon.
QRect Global(const QWidget *w)
{
    if (auto *balloon = qobject_cast<const QTitleTip *>(w))
        return balloon->GetBalloonRect().translated(balloon->parentWidget()->mapToGlobal(QPoint(0, 0)));
    return QRect(w->mapToGlobal(QPoint(0, 0)), w->size());
}

// A balloon over a button of a bar along the foot of the page's part of the monitor: a tall bar
// holds it as a child, a low one gives it a window of its own. at: the button's middle, from the
// bar's left end, or the nearest place to its left clear of the toolbars' windows (boxes).
std::function<std::unique_ptr<QWidget>(QWidget *, QWidget *)> Balloon(bool ownWindow, double at,
                                                                    const QRegion &boxes)
{
    return [ownWindow, at, &boxes](QWidget *, QWidget *page) {
        auto *bar = new QWidget(page); // the page's child, gone with it
        const int height = ownWindow ? 60 : 160;
        const QRect pageOnScreen = Global(page) & QGuiApplication::screenAt(Global(page).center())->availableGeometry();
        const QRect seen = pageOnScreen.translated(-page->mapToGlobal(QPoint(0, 0)));
        bar->setGeometry(seen.left(), seen.bottom() + 1 - height, seen.width(), height);
        bar->show();
        auto tip = std::make_unique<QTitleTip>(bar);
        tip->SetOwnWindow(ownWindow);
        QRect button(std::clamp(int(at * bar->width()), 25, bar->width() - 25) - 20, height - 50, 40, 40);
        while (button.left() > 0 && boxes.intersects(button.translated(bar->mapToGlobal(QPoint(0, 0)))))
            button.translate(-10, 0);
        tip->ShowTip(button, button.center(), GetLangString(QStringLiteral("STRING_OpenFolder")) + QStringLiteral(" / ")
                                                  + GetLangString(QStringLiteral("STRING_Openfiles")),
                     10, 20);
        return tip;
    };
}

// What a floating toolbar covers on the desktop: the pixels it paints.
QRegion Covered(QWidget *w)
{
    return WindowShape::PaintedPixels(w).translated(w->mapToGlobal(QPoint(0, 0)));
}

struct Layout
{
    const char *what;
    std::function<QRect()> window;
};

class TipsAndBoxes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_GE(QGuiApplication::screens().size(), 2) << "LUMARO_TIP_SCREENS names two monitors";
        const QRect primary = QGuiApplication::primaryScreen()->geometry();
        ForceScreenMetrics(primary, QGuiApplication::primaryScreen()->availableGeometry());
        InitScreenMetrics();
        SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
    }
    void TearDown() override
    {
        ResetLanguagesForTest();
        SetLangPackagePathForTest(QString());
        UnforceScreenMetrics();
    }
    FakeUiServices ui;
    FakeNavigationHost host;
};

TEST_F(TipsAndBoxes, EveryTipInsideItsWindowAndMonitorClearOfTheFloatingToolbars)
{
    // The wheel and its palette, where the program puts them.
    QNavigationWidget wheel(&host);
    wheel.show();
    QWinMarkToolBar *palette = wheel.GetMarkToolBar();
    ASSERT_TRUE(palette && palette->isVisible());

    const QScreen *second = QGuiApplication::screens().at(1);
    const Layout layouts[] = {
        {"maximised", [] { return QGuiApplication::primaryScreen()->availableGeometry(); }},
        {"restored 700 x 650", [] { return QRect(QGuiApplication::primaryScreen()->availableGeometry().topLeft()
                                                     + QPoint(40, 30), QSize(700, 650)); }},
        {"maximised on the second monitor", [second] { return second->availableGeometry(); }},
    };
    // A work folder deep enough to need shortening on every screen.
    QString folder = QStringLiteral("/home/teacher");
    while (folder.size() < 300)
        folder += QStringLiteral("/lessons of the autumn term");
    const QString file = folder + QStringLiteral("/2026-12-17_10-20-30.jpg");

    QRegion toolbarBoxes; // the palette's and the wheel's windows, for the layout at hand
    struct Tip
    {
        const char *what;
        std::function<std::unique_ptr<QWidget>(QWidget *main, QWidget *page)> make;
    };
    const Tip tips[] = {
        {"the snapshot tip over the page",
         [&](QWidget *, QWidget *page) { return std::make_unique<QSnapTipWidget>(page, file, folder); }},
        {"the snapshot tip in a window of its own",
         [&](QWidget *, QWidget *page) {
             auto tip = std::make_unique<QSnapTipWidget>(page, file, folder);
             tip->StandAboveOtherWindows();
             return tip;
         }},
        {"the saved-file box",
         [&](QWidget *, QWidget *) { return std::make_unique<QAboutDialog>(nullptr, file); }},
        {"the exit box", [](QWidget *, QWidget *) { return std::make_unique<QExitTipWidget>(nullptr); }},
        {"the notice",
         [](QWidget *main, QWidget *) {
             return std::make_unique<QAutoCloseMsgBox>(main, GetLangString(QStringLiteral("STRING_ImageEmpty")),
                                                       std::chrono::minutes(1));
         }},
        {"the progress box", [](QWidget *main, QWidget *) { return std::make_unique<QProgramDialog>(main); }},
        {"the zoom tip",
         [](QWidget *, QWidget *page) {
             auto tip = std::make_unique<QMsgWnd>(page);
             tip->setText(QStringLiteral(" 100%"));
             tip->Place();
             return tip;
         }},
        {"the zoom tip over the lower right pane of four",
         [](QWidget *, QWidget *page) {
             auto *pane = new QWidget(page); // the page's child, gone with it
             const QRect seen = Global(page) & QGuiApplication::screenAt(Global(page).center())->availableGeometry();
             pane->setGeometry(QRect(page->mapFromGlobal(seen.center()), page->mapFromGlobal(seen.bottomRight())));
             pane->show();
             auto tip = std::make_unique<QMsgWnd>(pane);
             tip->setText(QStringLiteral(" 100%"));
             tip->Place();
             return tip;
         }},
        {"a balloon at the left end of a tall bar", Balloon(false, 0, toolbarBoxes)},
        {"a balloon in the middle of a tall bar", Balloon(false, 0.5, toolbarBoxes)},
        {"a balloon at three quarters of a tall bar", Balloon(false, 0.75, toolbarBoxes)},
        {"a balloon at the left end of a low bar", Balloon(true, 0, toolbarBoxes)},
        {"a balloon in the middle of a low bar", Balloon(true, 0.5, toolbarBoxes)},
        {"a balloon at three quarters of a low bar", Balloon(true, 0.75, toolbarBoxes)},
        {"the message box",
         [&](QWidget *main, QWidget *) {
             auto box = std::make_unique<ProgramMessageBox>(QMessageBox::Information, GetLangString("STRING_TITLE"),
                                                            GetLangString("STRING_FileSaveTo") + file, main);
             box->AddStandardButtons(QMessageBox::Ok, QMessageBox::NoButton);
             return box;
         }},
    };

    for (const bool wifi : {false, true})
    for (const char *language : {"0", "1"}) {
        const BuildTraits::TestGuard program(wifi ? BuildTraits::wifi() : BuildTraits::usb());
        ASSERT_TRUE(LoadLanguage(QString::fromLatin1(language)));
        for (const Layout &layout : layouts) {
            QWidget main;
            main.setGeometry(layout.window());
            QWidget page(&main);
            page.setGeometry(main.rect());
            main.show();
            const QRect window = Global(&main);
            const QScreen *monitor = QGuiApplication::screenAt(window.center());
            ASSERT_TRUE(monitor);
            const QRect room = window & monitor->availableGeometry();
            const QRegion toolbars = Covered(palette) + Covered(&wheel);
            toolbarBoxes = QRegion(palette->geometry()) + wheel.geometry();
            for (const Tip &t : tips) {
                SCOPED_TRACE(testing::Message() << t.what << ", " << layout.what << (wifi ? ", Wi-Fi" : ", USB")
                                                << ", language " << language
                                                << ", screen " << monitor->geometry().width() << " x "
                                                << monitor->geometry().height());
                std::unique_ptr<QWidget> tip = t.make(&main, &page);
                tip->show();
                QCoreApplication::processEvents();
                const QRect at = Global(tip.get());
                EXPECT_TRUE(room.contains(at)) << "tip " << at.x() << "," << at.y() << " " << at.width() << " x "
                                               << at.height() << " outside " << room.x() << "," << room.y() << " "
                                               << room.width() << " x " << room.height();
                EXPECT_FALSE(toolbars.intersects(at)) << "a floating toolbar covers the tip at " << at.x() << ","
                                                      << at.y() << " " << at.width() << " x " << at.height();
                if (auto *snap = qobject_cast<QSnapTipWidget *>(tip.get())) {
                    // The file's name and the close button stay in sight.
                    EXPECT_TRUE(snap->GetShownPath().endsWith(QFileInfo(file).fileName()));
                    EXPECT_TRUE(snap->rect().contains(snap->GetCloseRect()));
                }
                tip->hide();
            }
        }
    }
}

// The room itself: a tip wider than the clear room narrows to the widest clear span; a box that
// cannot narrow stands where it covers the least.
TEST(TipPlacement, ClearSpansAndTheirWidths)
{
    const TipRoom room{QRect(0, 0, 1000, 600), {QRect(800, 0, 200, 600), QRect(0, 0, 100, 100)}};
    const struct
    {
        const char *what;
        QSize want;
        QRect expected;
    } cases[] = {
        {"fits beside the palette, centred as near as it can", QSize(400, 80), QRect(300, 260, 400, 80)},
        {"wider than the room beside the palette: narrowed", QSize(1000, 80), QRect(0, 260, 800, 80)},
        {"as tall as the room: beside the palette", QSize(300, 600), QRect(350, 0, 300, 600)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QRect r = PlaceInRoom(room, c.want, room.area);
        EXPECT_EQ(r, c.expected) << r.x() << "," << r.y() << " " << r.width() << " x " << r.height();
    }
    EXPECT_EQ(ClearWidth(room, 80), 800);
}

} // namespace

int main(int argc, char **argv)
{
    // Two monitors, as the entry names them.
    const QByteArray screens = qgetenv("LUMARO_TIP_SCREENS");
    if (!screens.isEmpty())
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + screens);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
