// A selection on a page lying a little turned: the lines inside it read whole, whether the
// selection is drawn tight around them or leaves paper around.
#include "OvrTestSupport.h"
#include "TextScore.h"

namespace {

const QStringList kLines = {QStringLiteral("Light travels in straight lines."),
                            QStringLiteral("Shadows form where light is blocked."),
                            QStringLiteral("Mirrors reflect light; lenses bend it."),
                            QStringLiteral("Try it: hold a pencil under the lamp")};

// The lines printed on paper turned by angle degrees (clockwise); inked: their box on the picture.
QImage turnedPage(double angle, QRect &inked)
{
    ensureGuiApp();
    QImage page(1600, 1000, QImage::Format_RGB32);
    page.fill(QColor(235, 232, 225));
    QFont font(QStringLiteral("Liberation Serif"));
    font.setPixelSize(24);
    QPainter p(&page);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(800, 500);
    p.rotate(angle);
    p.translate(-800, -500);
    p.setFont(font);
    p.setPen(QColor(40, 40, 45));
    inked = QRect();
    for (int i = 0; i < kLines.size(); ++i) {
        const QRect box = p.boundingRect(QRect(300, 300 + i * 48, 1200, 48), Qt::AlignLeft | Qt::AlignTop, kLines[i]);
        p.drawText(box, Qt::AlignLeft | Qt::AlignTop, kLines[i]);
        inked |= p.transform().mapRect(box);
    }
    return page;
}

QString recognised(const QImage &picture, const QRect &r)
{
    HeldImage img(toCamImage(picture));
    const int rect[4] = {r.x(), r.y(), r.width(), r.height()};
    return recognisedText(img.get(), rect);
}

TEST(OvrSelectionTest, LinesOnATurnedPageReadInTightAndLargerSelections)
{
    EnglishOnlyData data;
    ASSERT_TRUE(data.ok);
    ASSERT_EQ(ovrInitOcr(), 0);
    ovrSetOcrLanguage(1);
    const struct {
        double angle;
        int paper; // pixels of paper left around the lines' box
    } cases[] = {{3, 2}, {3, 10}, {3, 40}, {-3, 2}, {-3, 40}, {0, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.angle << " degrees, " << c.paper << " px of paper");
        QRect inked;
        const QImage page = turnedPage(c.angle, inked);
        const QString text = recognised(page, inked.adjusted(-c.paper, -c.paper, c.paper, c.paper));
        EXPECT_GE(TextScore(kLines.join(u' '), text, false).characters(), 0.97) << text.toStdString();
    }
    ovrDeinitOcr();
}

} // namespace
