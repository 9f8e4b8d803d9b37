// Texts on the dark translucent skin are readable: every panel's captions, figures, links and
// status texts stand out from the skin as much as body text must (a contrast ratio of 4.5 at
// least), in both languages, whatever lies beneath the panel (black or white). Both programs'
// panels: the Wi-Fi panel's status texts too.
#include "LangPackage.h"
#include "QChangeVideoWidget.h"
#include "QChangeWifiWidget.h"
#include "QDefinedSplitWidget.h"
#include "QMoreSnapWidget.h"
#include "QSetOpcity.h"
#include "QSnapTipWidget.h"
#include "QSplitPicWidget.h"
#include "QVideoPropertyChange.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "QWindDnToolbar.h"
#include "ScreenMetrics.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>

#include <QImage>
#include <QRegion>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <vector>

namespace {

// Relative luminance and contrast ratio as the web's accessibility guidelines define them.
double Luminance(QRgb c)
{
    const auto channel = [](int v) {
        const double s = v / 255.0;
        return s <= 0.03928 ? s / 12.92 : std::pow((s + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c));
}

double Contrast(QRgb a, QRgb b)
{
    const double la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the text within `area` of a picture: the commonest colour there is the ground,
// the text's ink the pixel that stands out from it most. 1 where nothing is written.
double TextContrast(const QImage &picture, const QRegion &area)
{
    std::map<QRgb, int> counts;
    for (const QRect &r : area)
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                ++counts[picture.pixel(x, y) | 0xff000000u];
    if (counts.empty())
        return 1.0;
    QRgb ground = counts.begin()->first;
    for (const auto &[colour, n] : counts)
        if (n > counts[ground])
            ground = colour;
    double best = 1.0;
    for (const auto &entry : counts)
        best = std::max(best, Contrast(entry.first, ground));
    return best;
}

// The widget drawn over a backdrop of one colour, as the screen shows it.
QImage Over(QWidget &w, QColor backdrop)
{
    QImage picture(w.size(), QImage::Format_RGB32);
    picture.fill(backdrop);
    w.render(&picture);
    return picture;
}

// Where a change to a widget (a status set, the pointer over a link) shows: the smallest
// rectangle holding every pixel the change altered.
QRect Altered(const QImage &before, const QImage &after)
{
    QRect altered;
    for (int y = 0; y < before.height(); ++y)
        for (int x = 0; x < before.width(); ++x)
            if (before.pixel(x, y) != after.pixel(x, y))
                altered |= QRect(x, y, 1, 1);
    return altered;
}

// The pointer moved to p over w.
void PointAt(QWidget &w, QPoint p)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(p), w.mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&w, &move);
}

// Where an entry panel writes its captions: inside its frame, off its boxes and buttons.
QRegion CaptionArea(const NumberEntryPanel &panel)
{
    constexpr int kFrame = 15; // the skin's edge pictures
    QRegion area(panel.rect().adjusted(kFrame, kFrame, -kFrame, -kFrame));
    for (QVirBtton *b : panel.Buttons())
        area -= b->GetRect();
    for (int id = 0; panel.Edit(id); ++id)
        area -= panel.Edit(id)->GetRect();
    return area;
}

// The line a text drawn from baseline start over width takes in font.
QRect TextLine(QPoint baselineStart, int width, const QFont &font)
{
    const QFontMetrics fm(font);
    return QRect(baselineStart.x(), baselineStart.y() - fm.ascent(), width, fm.height());
}

class PanelContrast : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ForceScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
        SetLangPackagePathForTest(qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/lang/lang.xml"));
    }
    void TearDown() override
    {
        LoadLanguage(QStringLiteral("1"));
        SetLangPackagePathForTest(QString());
        UnforceScreenMetrics();
    }
};

TEST_F(PanelContrast, EveryTextReadsOnTheSkin)
{
    const QString folder = QStringLiteral("/home/teacher/Documents/ovard files");
    const QString file = folder + QStringLiteral("/20240101120000.jpg");
    // Each case draws its widget over the backdrop and names where its text is.
    using Drawn = std::pair<QImage, QRegion>;
    struct Case
    {
        std::string what;
        std::function<Drawn(QColor)> draw;
    };
    std::vector<Case> cases = {
        {"the pane-count dialog's caption",
         [](QColor backdrop) {
             QDefinedSplitWidget panel(nullptr, nullptr);
             return Drawn{Over(panel, backdrop), CaptionArea(panel)};
         }},
        {"the repeated-snapshot panel's captions",
         [](QColor backdrop) {
             QMoreSnapWidget panel(nullptr, nullptr);
             return Drawn{Over(panel, backdrop), CaptionArea(panel)};
         }},
        {"the split panel's captions",
         [](QColor backdrop) {
             QSplitPicWidget panel(nullptr);
             return Drawn{Over(panel, backdrop), CaptionArea(panel)};
         }},
        {"the snapshot tip's links",
         [&](QColor backdrop) {
             QSnapTipWidget tip(nullptr, file, folder);
             tip.StandAboveOtherWindows(); // as the Wi-Fi program keeps it
             Over(tip, backdrop);         // the links are placed as they are painted
             const QRegion links = QRegion(tip.GetOpenFileRect()) + tip.GetOpenFolderRect();
             return Drawn{Over(tip, backdrop), links};
         }},
        {"the snapshot tip's link under the pointer",
         [&](QColor backdrop) {
             QSnapTipWidget tip(nullptr, file, folder);
             Over(tip, backdrop);
             const QRect link = tip.GetOpenFileRect();
             tip.HitTest(link.center());
             return Drawn{Over(tip, backdrop), QRegion(link)};
         }},
        {"the snapshot tip's path",
         [&](QColor backdrop) {
             QSnapTipWidget tip(nullptr, file, folder);
             // The path's line lies between the "saved to" line and the links.
             const QFontMetrics fm(tip.font());
             const int top = tip.GetOpenFileRect().top() - fm.height() - 2;
             return Drawn{Over(tip, backdrop), QRegion(20, top, tip.width() - 60, fm.height())};
         }},
        {"the camera property panel's captions and figures",
         [](QColor backdrop) {
             QVideoPropertyChange panel(nullptr, nullptr, nullptr);
             const double s = GetScaleFactor();
             QRegion text;
             for (int i = 0; i < 5; ++i) {
                 const QRect t = panel.GetTrackRect(i);
                 text += TextLine(QPoint(t.left(), int(t.center().y() - 10 * s)), t.width(), panel.font());
                 text += TextLine(QPoint(t.right() + 5, t.bottom()), panel.GetPanelRect().width() - t.right() - 20,
                                  panel.font());
             }
             return Drawn{Over(panel, backdrop), text};
         }},
        {"the zoom percentage over the bottom bar",
         [](QColor backdrop) {
             QWindDnToolbar bar(nullptr);
             bar.SetZoomValue(100);
             const QRect t = bar.GetTrackRect();
             return Drawn{Over(bar, backdrop),
                          QRegion(TextLine(QPoint(t.center().x() - 25, t.center().y() - 10), 50, bar.font()))};
         }},
        {"the opacity panel's caption",
         [](QColor backdrop) {
             const QColor pen(255, 0, 0, 128);
             QSetOpcity panel([pen]() -> std::optional<QColor> { return pen; });
             const QRect g = panel.GroupRect();
             const QFontMetrics fm(panel.font());
             const QString caption = GetLangString(QStringLiteral("STRING_OPICITY"));
             const int left = int(g.left() + 8 * GetScaleFactor());
             return Drawn{Over(panel, backdrop),
                          QRegion(TextLine(QPoint(left, g.top() + fm.height() / 2),
                                           fm.horizontalAdvance(caption), panel.font()))};
         }},
        {"the camera chooser's connect link",
         [](QColor backdrop) {
             const QList<QCamaraDevice *> cameras{nullptr}; // one row, a camera gone since
             QChangeVideoWidget chooser(nullptr, 0, &cameras);
             const QRect link = chooser.ConnectRect();
             return Drawn{Over(chooser, backdrop), QRegion(TextLine(link.bottomLeft(), link.width(), chooser.font()))};
         }},
        {"the camera chooser's connect link under the pointer",
         [](QColor backdrop) {
             const QList<QCamaraDevice *> cameras{nullptr};
             QChangeVideoWidget chooser(nullptr, 0, &cameras);
             const QRect link = chooser.ConnectRect();
             PointAt(chooser, link.center());
             return Drawn{Over(chooser, backdrop), QRegion(TextLine(link.bottomLeft(), link.width(), chooser.font()))};
         }},
    };
    // Each status text of the Wi-Fi panel, measured where setting it changed the panel.
    const char *statuses[] = {"name changed", "password changed", "name empty",
                              "password too short", "sending failed", "password removed"};
    static_assert(std::size(statuses) == QChangeWifiWidget::StatusCount);
    for (int status = 0; status < QChangeWifiWidget::StatusCount; ++status)
        cases.push_back({std::string("the Wi-Fi panel's status \"") + statuses[status] + "\"", [status](QColor backdrop) {
                             QChangeWifiWidget panel(QStringLiteral("classroom"), QStringLiteral("12345678"));
                             const QImage before = Over(panel, backdrop);
                             panel.SetFlag(QChangeWifiWidget::Status(status), true);
                             const QImage after = Over(panel, backdrop);
                             return Drawn{after, QRegion(Altered(before, after))};
                         }});
    for (const char *language : {"0", "1"}) {
        ASSERT_TRUE(LoadLanguage(QString::fromLatin1(language)));
        for (const auto &c : cases)
            for (QColor backdrop : {QColor(Qt::black), QColor(Qt::white)}) {
                SCOPED_TRACE(testing::Message() << c.what << ", language " << language << ", over "
                                                << backdrop.name().toStdString());
                const auto [picture, text] = c.draw(backdrop);
                ASSERT_FALSE(text.isEmpty());
                EXPECT_GE(TextContrast(picture, text), 4.5);
            }
    }
}

} // namespace
