/*
 * Covers the small message windows: information box, exit confirmation, snapshot tip, progress
 * dialog, self-closing notice and text window. The fixture sets the screen metrics and loads a
 * language before each test, because sizes and captions depend on them, and resets the language
 * afterwards. Layout tests compare rectangles or rendered pixels, and the timing tests wait for
 * windows to hide. The later tests switch BuildTraits with a scoped guard to check where the USB
 * and Wi-Fi programs differ.
 */
#include "BuildTraits.h"
#include "LangPackage.h"
#include "QAboutDialog.h"
#include "QAutoCloseMsgBox.h"
#include "QExitTipWidget.h"
#include "QMsgWnd.h"
#include "QProgramDialog.h"
#include "QSnapTipWidget.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "ShapeCheck.h"
#include "TestTime.h"

#include <QDomDocument>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// The boxes in the program's first language, whose captions fit the layout's buttons.
class MessageWindowsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        // The path must be set before LoadLanguage, and the environment variable must name the
        // source folder, or the file is not found. The fatal assertion then keeps the test body
        // from running, while TearDown still restores the state.
        SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
        ASSERT_TRUE(LoadLanguage(QStringLiteral("0")));
    }
    void TearDown() override
    {
        ResetLanguagesForTest();
        SetLangPackagePathForTest(QString());
    }
};

class PaintCounter : public QObject
{
public:
    int paints = 0;
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        // Returning false lets the paint event go on to the window, so counting does not stop it
        // from being drawn.
        return false;
    }
};

// Delivers a move without a button pressed. sendEvent runs the handler before it returns, so its
// effects can be checked on the next line.
void Move(QWidget *w, QPoint pt)
{
    QMouseEvent e(QEvent::MouseMove, QPointF(pt), w->mapToGlobal(QPointF(pt)), Qt::NoButton,
                  Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}

TEST_F(MessageWindowsTest, InformationBoxSizesItselfFromItsText)
{
    const QString text = QStringLiteral("Camera found on the second port");
    const int tw = GetTextSize(text, QFont(QStringLiteral("Arial"), 12, QFont::Normal)).width();
    QAboutDialog box(nullptr, text);
    // The text has 25 pixels on each side. With a text width of 200 the box is 250 x 100 and the
    // button starts at x = 195, which leaves 15 pixels free to its right and below it.
    EXPECT_EQ(box.size(), QSize(tw + 50, 100));
    EXPECT_EQ(box.GetOkRect(), QRect(tw + 50 - 55, 65, 40, 20));
    EXPECT_EQ(box.GetTextPos(), QPoint(25, 40));
    // An empty message is replaced by some default text, so the box is not shown blank.
    EXPECT_FALSE(QAboutDialog(nullptr, QString()).GetText().isEmpty());
}

// A long path keeps the one-line box on the screen, its OK button within it: the path is
// shortened in its middle, its start and its file name shown.
TEST_F(MessageWindowsTest, ALongPathKeepsTheInformationBoxOnTheScreen)
{
    const QString start = QStringLiteral("File saved to: /home/teacher/");
    const QString name = QStringLiteral("/lesson.mp4");
    // The middle part is 240 characters long, too wide for a 1024 pixel screen in one line.
    const QString text = start + QString(10, QLatin1Char('x')).repeated(24) + name;
    QAboutDialog box(nullptr, text);
    // GetText keeps the full message; only GetShownText is shortened.
    EXPECT_EQ(box.GetText(), text);
    EXPECT_LE(box.width(), 1024 - 2 * 20);
    EXPECT_TRUE(box.rect().contains(box.GetOkRect()));
    EXPECT_TRUE(box.GetShownText().startsWith(start)) << box.GetShownText().toStdString();
    EXPECT_TRUE(box.GetShownText().endsWith(name)) << box.GetShownText().toStdString();
    // A text that fits must come through unshortened.
    EXPECT_EQ(QAboutDialog(nullptr, QStringLiteral("Camera found")).GetShownText(), QStringLiteral("Camera found"));
}

// Nothing of the boxes shows black without a compositor: their shapes are what they paint.
TEST_F(MessageWindowsTest, ShapesFollowThePainting)
{
    QAboutDialog about(nullptr, QStringLiteral("The device is disconnected"));
    QExitTipWidget exitTip(nullptr);
    QSnapTipWidget snapTip(nullptr, QStringLiteral("/home/teacher/pictures/20240101123456.jpg"),
                           QStringLiteral("/home/teacher/pictures"));
    const std::pair<const char *, QWidget *> windows[] = {
        {"information box", &about}, {"exit confirmation", &exitTip}, {"snapshot tip", &snapTip}};
    for (auto [name, w] : windows) {
        SCOPED_TRACE(name);
        w->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w, 2000));
        const ShapeFit fit = FitOfShape(*w);
        EXPECT_EQ(fit.faintInside, 0);
        EXPECT_EQ(fit.opaqueOutside, 0);
    }
}

// Every language's captions stay inside their buttons, also where the words are longer than the
// layout's buttons ("confirm"), and the buttons stay inside the box and apart.
TEST_F(MessageWindowsTest, CaptionsStayInsideTheirButtonsInEveryLanguage)
{
    QDomDocument package;
    QFile file(LangPackagePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(package.setContent(file.readAll()));
    // The ids are read from the language file itself, so a language added there is tested without
    // a change here.
    const QDomNodeList languages = package.elementsByTagName(QStringLiteral("Language"));
    ASSERT_GE(languages.size(), 2);
    for (const QSize screen : {QSize(1024, 768), QSize(1920, 1080)}) {
        // The boxes take their sizes when built, so metrics and language are set before them in
        // each round. The next test's SetUp puts the 1024 x 768 metrics back.
        InitScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen));
        for (int i = 0; i < languages.size(); ++i) {
            const QString id = languages.at(i).toElement().attribute(QStringLiteral("id"));
            ASSERT_TRUE(LoadLanguage(id));
            SCOPED_TRACE(QStringLiteral("language %1 at %2x%3").arg(id).arg(screen.width()).arg(screen.height()).toStdString());
            QAboutDialog about(nullptr, QStringLiteral("Hi"));
            QExitTipWidget exitTip(nullptr);
            const std::pair<QWidget *, QList<QRect>> boxes[] = {
                {&about, {about.GetOkRect()}}, {&exitTip, {exitTip.GetYesRect(), exitTip.GetNoRect()}}};
            for (const auto &[box, buttons] : boxes) {
                QImage painted(box->size(), QImage::Format_ARGB32);
                // The flags passed to render leave out the window background and child widgets, so
                // what the box does not paint stays black and is not taken for caption pixels.
                painted.fill(Qt::black);
                // IgnoreMask draws beyond the window's shape too, so a caption cut off by the
                // shape would still be noticed.
                box->render(&painted, QPoint(), QRegion(), QWidget::RenderFlags(QWidget::IgnoreMask));
                QRect band;
                for (const QRect &b : buttons) {
                    // Keeps at least 5 pixels between a button and the left and right sides of the
                    // box.
                    EXPECT_TRUE(box->rect().adjusted(5, 0, -5, 0).contains(b));
                    band |= b;
                }
                EXPECT_FALSE(buttons.size() == 2 && buttons[0].intersects(buttons[1])) << "the buttons overlap";
                // The captions' white pixels in the rows of the buttons (the message lies above).
                band = QRect(0, band.top() - 2, box->width(), band.height() + 4);
                int inside = 0, outside = 0;
                for (int y = band.top(); y <= band.bottom(); ++y)
                    for (int x = band.left(); x <= band.right(); ++x)
                        if (qGray(painted.pixel(x, y)) > 200)
                            ++(std::any_of(buttons.begin(), buttons.end(),
                                           [&](const QRect &b) { return b.contains(x, y); })
                                   ? inside
                                   : outside);
                // Without this check a box that paints no caption at all would pass the next one.
                EXPECT_GT(inside, 0) << "no caption";
                EXPECT_EQ(outside, 0) << "a caption leaves its button";
            }
        }
    }
}

TEST_F(MessageWindowsTest, InformationBoxRepaintsOnEntryAndExitAndHidesOnOk)
{
    QAboutDialog box(nullptr, QStringLiteral("Hello"));
    box.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&box, 2000));
    PaintCounter counter;
    // Installed after the window is exposed, so the first paint is not counted.
    box.installEventFilter(&counter);
    const QRect ok = box.GetOkRect();
    Move(&box, QPoint(2, 2));
    Move(&box, ok.center());
    // The corners belong to the button: going from its centre to topLeft and bottomRight is no
    // exit and must not repaint.
    Move(&box, ok.topLeft());
    Move(&box, ok.bottomRight());
    Move(&box, QPoint(2, 2));
    Move(&box, QPoint(3, 3));
    // One paint for entering and one for leaving. The event loop does not run between the moves,
    // so the box has to paint within its move handler; a posted update would not be counted yet.
    EXPECT_EQ(counter.paints, 2);
    QTest::mouseClick(&box, Qt::LeftButton, {}, QPoint(2, 2));
    EXPECT_TRUE(box.isVisible());
    QTest::mouseClick(&box, Qt::LeftButton, {}, ok.center());
    EXPECT_FALSE(box.isVisible());
}

TEST_F(MessageWindowsTest, ExitTipAnswersOneOrTwoAndNothingElsewhere)
{
    QExitTipWidget tip(nullptr);
    EXPECT_EQ(tip.size(), QSize(310, 80));
    // The pair is centred: 105 pixels are free to the left of the first button, and 310 - 205 =
    // 105 to the right of the second.
    EXPECT_EQ(tip.GetYesRect(), QRect(105, 45, 40, 20));
    EXPECT_EQ(tip.GetNoRect(), QRect(165, 45, 40, 20));
    tip.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tip, 2000));
    QSignalSpy spy(&tip, &QExitTipWidget::ReturenYesOrNo);
    struct Case { QPoint at; int answer; };
    // The third point lies in the gap between the buttons, columns 145 to 164, and the last one
    // far above them. For both, 0 means that no signal is expected.
    for (const Case &c : {Case{QPoint(125, 55), 1}, Case{QPoint(170, 60), 2}, Case{QPoint(150, 55), 0},
                          Case{QPoint(10, 10), 0}}) {
        SCOPED_TRACE(c.answer);
        spy.clear();
        QTest::mouseClick(&tip, Qt::LeftButton, {}, c.at);
        if (c.answer == 0) {
            EXPECT_EQ(spy.count(), 0);
        } else {
            ASSERT_EQ(spy.count(), 1);
            EXPECT_EQ(spy.at(0).at(0).toInt(), c.answer);
        }
        EXPECT_TRUE(tip.isVisible()) << "the main window hides it, not the tip";
    }
}

TEST_F(MessageWindowsTest, ProgressDialogLayout)
{
    // Layout is static and takes the title's size and a scale, so exact numbers can be checked
    // without depending on fonts. A title 100 wide gives a dialog 100 + 50 = 150 wide and a track
    // of columns 25 to 124, as wide as the title.
    const auto g = QProgramDialog::Layout(QSize(100, 18), 1.0);
    EXPECT_EQ(g.dialog, QRect(0, 0, 150, 100));
    EXPECT_EQ(g.titlePos, QPoint(25, 40));
    EXPECT_EQ(g.track.left(), 25);
    EXPECT_EQ(g.track.right(), 124);
    EXPECT_EQ(g.handle, QRect(25, 65 - 4, 14, 14));

    QWidget parent;
    parent.resize(800, 600);
    QProgramDialog dialog(&parent);
    // The real title's width depends on the installed font, so the expected size is calculated by
    // Layout from a fresh measurement.
    const QSize ts = GetTextSize(dialog.GetTitle(), QFont(QStringLiteral("Arial"), 12, QFont::Normal));
    EXPECT_EQ(dialog.size(), QProgramDialog::Layout(ts, 1.0).dialog.size());
    EXPECT_EQ(dialog.GetSlider()->GetValue(), 0);
}

TEST_F(MessageWindowsTest, ToastCountsTwoSecondsFromItsLastShow)
{
    QWidget owner;
    owner.resize(400, 300);
    owner.show();
    // No guard is set here, so the default traits apply; stopping the countdown on hide and
    // centring on the owner match the USB row of the table further down.
    QAutoCloseMsgBox toast(&owner, QStringLiteral("Saved"));
    toast.show();
    EXPECT_TRUE(toast.IsTimerActive());
    // Uses up half of the two seconds. A countdown left over from the first show would end about
    // 1000 ms into the second one, well below the 1800 checked later.
    QTest::qWait(1000);
    toast.hide();
    EXPECT_FALSE(toast.IsTimerActive()) << "hiding stops the countdown";
    QElapsedTimer shown;
    shown.start();
    toast.show();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toast.isVisible(); }, ScaledMs(10000)));
    // Only the lower bound: a busy machine hides it later, never sooner. The first show's count
    // would hide it a second into this one; a coarse timer may end a little early.
    EXPECT_GE(shown.elapsed(), 1800) << "the first show cut the second short";

    toast.setText(QStringLiteral("A longer message"));
    // A new text changes the size, so the position has to be worked out again even while the toast
    // is hidden.
    EXPECT_EQ(toast.pos(), QPoint((400 - toast.width()) / 2, (300 - toast.height()) / 2));
}

TEST_F(MessageWindowsTest, TextWindowHidesOnlyAfterRestartTimer)
{
    QMsgWnd wnd(nullptr);
    EXPECT_EQ(wnd.size(), QSize(250, 80));
    // A width of 0 is refused as a whole: the height of 50 is not taken over either.
    wnd.resizeWnd(0, 50);
    EXPECT_EQ(wnd.size(), QSize(250, 80));
    wnd.show();
    EXPECT_FALSE(wnd.IsTimerActive());
    // Called twice to check that a restart during a running countdown still ends with the window
    // hidden.
    wnd.RestartTimer(100);
    wnd.RestartTimer(100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !wnd.isVisible(); }, ScaledMs(2000)));
}

// ---- each program's construction of the notice, the zoom tip and the progress dialog

struct WindowsVariant {
    const char *name;
    BuildTraits traits;
    bool onTop;
    // True if the notice's timer starts in its constructor and keeps ticking through hides; false
    // if it runs only while the notice is shown. The test also uses it to tell which program has
    // the fixed progress title.
    bool timerFromConstruction;
    // Chooses the area in which setText centres the notice: the desktop if true, the owner if
    // false.
    bool textCentresOnDesktop;
    QSize zoomTip;
    // False means that the dialog's position must differ from the centre of its parent.
    bool progressCentred;
};

const WindowsVariant kWindowsVariants[] = {
    {"usb", BuildTraits::usb(), false, false, false, QSize(250, 80), true},
    {"wifi", BuildTraits::wifi(), true, true, true, QSize(200, 80), false},
};

QPoint CentredOn(QSize area, QSize size)
{
    // Integer division drops half pixels: a 151 wide window in an 800 wide area starts at 324.
    return QPoint((area.width() - size.width()) / 2, (area.height() - size.height()) / 2);
}

TEST_F(MessageWindowsTest, EachProgramBuildsItsSmallWindows)
{
    // Taken from the real primary screen, not from the metrics set in SetUp, because the windows
    // are centred on the actual desktop.
    const QSize desk = QGuiApplication::primaryScreen()->geometry().size();
    for (const WindowsVariant &v : kWindowsVariants) {
        SCOPED_TRACE(v.name);
        // Lives for one round and is declared before the windows, so they are also destroyed under
        // the same traits.
        const BuildTraits::TestGuard guard(v.traits);

        QMsgWnd tip(nullptr);
        EXPECT_EQ(tip.size(), v.zoomTip);
        EXPECT_EQ(tip.pos(), CentredOn(desk, v.zoomTip));
        tip.show();
        EXPECT_FALSE(tip.IsTimerActive()) << "shown until hidden";

        QWidget owner;
        // The offset of 50, 40 does not enter the expected position, which is calculated from the
        // owner's size alone.
        owner.setGeometry(50, 40, 300, 200);
        QAutoCloseMsgBox notice(&owner, QStringLiteral("Saved"), std::chrono::milliseconds(150));
        EXPECT_EQ(bool(notice.windowFlags() & Qt::WindowStaysOnTopHint), v.onTop);
        // The countdown runs before the notice is ever shown, and hiding leaves it running.
        EXPECT_EQ(notice.IsTimerActive(), v.timerFromConstruction);
        notice.setText(QStringLiteral("A much longer notice"));
        EXPECT_EQ(notice.pos(), CentredOn(v.textCentresOnDesktop ? desk : owner.size(), notice.size()));
        owner.show();
        notice.show();
        EXPECT_TRUE(notice.isVisible());
        EXPECT_TRUE(notice.IsTimerActive());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, ScaledMs(10000))) << "a tick hides it";
        // After the tick has hidden the notice, the Wi-Fi timer goes on ticking while the USB one
        // has stopped.
        EXPECT_EQ(notice.IsTimerActive(), v.timerFromConstruction);

        QWidget parent;
        parent.resize(800, 600);
        QProgramDialog progress(&parent);
        EXPECT_EQ(bool(progress.windowFlags() & Qt::WindowStaysOnTopHint), v.onTop);
        // The Wi-Fi program shows this fixed title, and the USB program must show a different one.
        EXPECT_EQ(progress.GetTitle() == QString::fromUtf8("正在识别……"), v.timerFromConstruction);
        EXPECT_EQ(progress.pos() == CentredOn(QSize(800, 600), progress.size()), v.progressCentred);
    }
}

TEST_F(MessageWindowsTest, WifiNoticeShownLateHidesAtTheNextTickOfItsRhythm)
{
    const BuildTraits::TestGuard guard(BuildTraits::wifi());
    QElapsedTimer clock;
    clock.start();
    QAutoCloseMsgBox notice(nullptr, QStringLiteral("Saved"), std::chrono::milliseconds(2000));
    // Leaves about 500 ms until the first tick at 2000 ms, so the notice should disappear soon
    // after it is shown.
    QTest::qWait(1500);
    notice.show();
    const qint64 shownAt = clock.elapsed();
    // If the show came after the first tick, say at 2050 ms, the notice would stay until about
    // 4000 ms and break the limit below although the rhythm is right.
    if (shownAt > 1800)
        GTEST_SKIP() << "shown only at " << shownAt << " ms: too close to the first tick to tell";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !notice.isVisible(); }, ScaledMs(10000)));
    // The tick two seconds after construction hides it, not one two seconds after the show
    // (which would come at 3500 ms or later).
    EXPECT_LT(clock.elapsed(), shownAt + 1900) << "shown at " << shownAt;
}

} // namespace
