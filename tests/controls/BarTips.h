// The tips of a bottom bar's buttons, each shown by hovering its button, on pages of several
// screen sizes in both languages of the package.
#pragma once

#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QMouseEvent>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

// What one shown tip looks like: its balloon and its button on the screen.
struct ShownTip
{
    QRect screen;
    QRect balloon;
    QRect button;
    QRect bar;
    bool ownWindow = false;
};

// Makes Bar on a page filling each screen and hands every tip its buttons show to check;
// at least minShown of them per page.
template <typename Bar>
void CheckEveryTip(const std::vector<QSize> &sizes, int minShown, const std::function<void(const ShownTip &)> &check)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    SetLangPackagePathForTest(source + QStringLiteral("/res/lang/lang.xml"));
    const auto hover = [](QWidget *w, QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), w->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                      Qt::NoModifier);
        QApplication::sendEvent(w, &e);
    };
    for (const QSize size : sizes) {
        for (const char *language : {"0", "1"}) {
            SCOPED_TRACE(QStringLiteral("%1x%2 language %3").arg(size.width()).arg(size.height()).arg(language).toStdString());
            ASSERT_TRUE(LoadLanguage(QString::fromLatin1(language)));
            const QRect screen(QPoint(0, 0), size);
            InitScreenMetrics(screen, screen);
            QWidget page;
            page.setGeometry(screen);
            Bar bar(&page);
            page.show();
            ASSERT_TRUE(QTest::qWaitForWindowExposed(&page, 5000));
            QTitleTip *tip = bar.GetTip();
            ASSERT_NE(tip, nullptr);
            int shown = 0;
            for (QVirBtton *b : bar.Bttons()) {
                if (!b->IsVisible())
                    continue;
                const QRect r = b->GetRect();
                tip->HideTip();
                hover(&bar, QPoint(0, 0));
                hover(&bar, r.center());
                bar.repaint(); // the hovered button asks for its tip while it is drawn
                if (!tip->isVisible())
                    continue; // a button without a caption
                ++shown;
                SCOPED_TRACE(tip->GetText().toStdString());
                const QRect balloon = tip->isWindow()
                                          ? tip->geometry()
                                          : tip->GetBalloonRect().translated(bar.mapToGlobal(QPoint(0, 0)));
                check({screen, balloon, r.translated(bar.mapToGlobal(QPoint(0, 0))),
                       QRect(bar.mapToGlobal(QPoint(0, 0)), bar.size()), tip->isWindow()});
            }
            EXPECT_GE(shown, minShown);
            page.hide();
            EXPECT_FALSE(tip->isVisible()) << "the tip hides with its bar";
        }
    }
    LoadLanguage(QStringLiteral("1"));
    SetLangPackagePathForTest(QString());
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
}
