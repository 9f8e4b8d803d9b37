// A picture captured from a view turned by quarter turns holds its page sideways or upside down;
// the recognized text is the page's text as a reader holds it, whichever way it was captured.
#include "OvrTestSupport.h"
#include "TextScore.h"

#include <QDir>
#include <QFile>

namespace {

QString fixture(const QString &name)
{
    return QDir(qEnvironmentVariable("LUMARO_SOURCE_DIR")).filePath(QStringLiteral("tests/fixtures/ocr/") + name);
}

TEST(OvrTurnedViewTest, EveryQuarterTurnOfTheViewReadsThePageUpright)
{
    ASSERT_EQ(ovrInitOcr(), 0);
    ovrSetOcrLanguage(1);
    // A page lying on the desk as the camera sees it, the same at a 4K camera's size, and a flat
    // scan.
    struct Page {
        const char *name;
        int scale;
    };
    for (const auto &[name, scale] : {Page{"desk-serif", 1}, Page{"desk-serif", 2}, Page{"flat-sans", 1}}) {
        QFile truthFile(fixture(QString::fromLatin1(name) + QStringLiteral(".txt")));
        ASSERT_TRUE(truthFile.open(QIODevice::ReadOnly)) << name;
        const QString truth = QString::fromUtf8(truthFile.readAll());
        for (int viewAngle : {0, 90, 180, 270, -90}) {
            SCOPED_TRACE(testing::Message() << name << " x" << scale << ", view turned " << viewAngle << " degrees");
            HeldImage img(ovLoadImage(QFile::encodeName(fixture(QString::fromLatin1(name) + QStringLiteral(".jpg"))), 0));
            ASSERT_TRUE(img.get());
            if (scale != 1)
                ASSERT_EQ(ovResizeImage(img.get(), ovGetImageProperty(img.get(), 1) * scale,
                                        ovGetImageProperty(img.get(), 2) * scale, nullptr), 0);
            // Turned as the capture of a turned view turns it.
            if (viewAngle != 0)
                ASSERT_EQ(ovRotateImage(img.get(), float(-viewAngle), 1, nullptr, 0), 0);
            const QString text = recognisedText(img.get());
            EXPECT_GE(TextScore(truth, text, false).characters(), 0.9) << text.left(300).toStdString();
        }
    }
    ovrDeinitOcr();
}

} // namespace
