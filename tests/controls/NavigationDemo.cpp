// Shows the wheel with its annotation palette and shape pop-up, the curtain and the
// protractor over a stand-in picture, for screenshots
// under a virtual screen (tools/xvfb-shot -w NavDemo). Quits by itself after a bounded time.
#include "CommandIds.h"
#include "FakeNavigationHost.h"
#include "IRotateTarget.h"
#include "QCurtain.h"
#include "QNavigationWidget.h"
#include "QProtractorWidget.h"
#include "QWinMarkToolBar.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QTimer>

namespace {
class StillTarget : public IRotateTarget
{
public:
    float AddViewAngle(float d) override { return angle += d; }
    int GetViewRotate() const override { return 0; }
    void SetViewRotate(int) override {}
    void RotateView(int) override {}
    void RepaintView() override {}
    float angle = 0;
};
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    InitScreenMetrics();
    const QRect a = GetAvailableRect();
    QPixmap picture(a.size());
    QPainter p(&picture);
    QLinearGradient g(0, 0, a.width(), a.height());
    g.setColorAt(0, QColor(240, 230, 200));
    g.setColorAt(1, QColor(90, 120, 150));
    p.fillRect(picture.rect(), g);
    p.setPen(Qt::black);
    p.setFont(QFont(QStringLiteral("DejaVu Sans"), 28));
    p.drawText(picture.rect(), Qt::AlignCenter, QStringLiteral("Page 12: Photosynthesis"));
    p.end();
    QLabel background;
    background.setWindowTitle(QStringLiteral("NavDemo"));
    background.setPixmap(picture);
    background.setGeometry(a);
    background.show();

    FakeNavigationHost host;
    QNavigationWidget wheel(&host);
    wheel.SetScreenRect(a, QPoint());
    wheel.show();
    wheel.GetMarkToolBar()->OnBtClick(CommandIds::MarkShape); // the shape tool with its pop-up open
    QCurtain curtain([a] { return a; });
    curtain.setGeometry(QRect(40, 40, 300, 200));
    curtain.ResetRects();
    curtain.setChangeOpcity(80);
    curtain.show();
    StillTarget target;
    QProtractorWidget protractor(&target);
    protractor.SetScreenRect(QRect(0, 0, a.width() / 2, a.height()));
    protractor.SetAngle(60);
    protractor.hide();
    protractor.show();
    QTimer::singleShot(20000, &app, &QApplication::quit);
    return app.exec();
}
