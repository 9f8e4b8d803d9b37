// The balloons of the desktop page's floating toolbars (the wheel, its palette) and of a bottom
// bar, shown as the pointer goes from button to button: a balloon is shown from inside its
// toolbar's paint, and nothing it sets off paints that toolbar again inside that paint (Qt says
// so on its message channel, which the test reads).
#include "FakeMarkToolBarHost.h"
#include "FakeNavigationHost.h"

#include "LangPackage.h"
#include "QNavigationWidget.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "QWinMarkToolBar.h"
#include "QWindDnToolbar.h"
#include "ScreenMetrics.h"
#include "TestTime.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// Qt's warnings of a widget painted inside its own paint, while this lives.
class RecursivePaints
{
public:
    RecursivePaints()
    {
        Seen().clear();
        Previous() = qInstallMessageHandler(&Handle);
    }
    ~RecursivePaints() { qInstallMessageHandler(Previous()); }
    RecursivePaints(const RecursivePaints &) = delete;
    RecursivePaints &operator=(const RecursivePaints &) = delete;

    QStringList seen() const { return Seen(); }

private:
    static QStringList &Seen()
    {
        static QStringList seen;
        return seen;
    }
    static QtMessageHandler &Previous()
    {
        static QtMessageHandler previous = nullptr;
        return previous;
    }
    static void Handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        if (message.contains(QLatin1String("Recursive repaint")))
            Seen() << message;
        if (Previous())
            Previous()(type, context, message);
    }
};

void MoveTo(QWidget *w, QPoint p)
{
    QCursor::setPos(w->mapToGlobal(p));
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
}

struct Bar
{
    const char *what;
    QWidget *widget;
    QVirToolBar *buttons;
};

class BalloonPaint : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
        ASSERT_TRUE(LoadLanguage(QStringLiteral("1")));
    }
    void TearDown() override { SetLangPackagePathForTest(QString()); }

    // Every captioned button of the bar in turn, the pointer coming every other time straight
    // from the one before (whose balloon goes first) and else after the balloon went: each
    // shows its balloon, then the bar paints again with the balloon up.
    void Walk(const Bar &bar)
    {
        SCOPED_TRACE(bar.what);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.widget, ScaledMs(5000)));
        QTitleTip *tip = bar.buttons->GetTip();
        ASSERT_NE(tip, nullptr);
        int shown = 0;
        for (QVirBtton *b : bar.buttons->Bttons()) {
            if (!b->IsVisible() || GetLangString(b->GetCaption()).isEmpty())
                continue;
            const QRect r = b->GetRect();
            SCOPED_TRACE(b->GetID());
            if (shown % 2)
                tip->HideTip();
            MoveTo(bar.widget, r.center());
            ASSERT_TRUE(QTest::qWaitFor([&] { return tip->isVisible() && tip->GetButtonRect() == r; },
                                        ScaledMs(3000)))
                << "no balloon for the button under the pointer";
            bar.widget->repaint();
            ++shown;
        }
        EXPECT_GT(shown, 3);
        tip->HideTip();
    }
};

TEST_F(BalloonPaint, TheDesktopToolbarsShowBalloonsWithoutPaintingInsideTheirPaint)
{
    const RecursivePaints warnings;
    FakeNavigationHost navigation;
    QNavigationWidget wheel(&navigation);
    wheel.show();
    QWinMarkToolBar *palette = wheel.GetMarkToolBar();
    ASSERT_NE(palette, nullptr);
    palette->show();
    FakeMarkToolBarHost pens;
    QWinMarkToolBar alone(&pens);
    alone.show();
    QWidget page;
    page.setGeometry(0, 0, 1024, 768);
    QWindDnToolbar bottom(&page);
    page.show();

    const Bar bars[] = {
        {"the wheel's palette", palette, palette},
        {"a palette", &alone, &alone},
        {"a bottom bar", &bottom, &bottom},
    };
    for (const Bar &bar : bars)
        Walk(bar);
    // And the wheel's own sectors.
    QTitleTip *tip = wheel.GetTip();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&wheel, ScaledMs(5000)));
    for (QVirBtton *b : wheel.Bttons()) {
        tip->HideTip();
        MoveTo(&wheel, b->GetRect().center());
        wheel.repaint();
    }
    QApplication::processEvents();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().size() << " times: "
                                           << warnings.seen().value(0).toStdString();
}

} // namespace
