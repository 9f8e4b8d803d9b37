// The Wi-Fi program's toolbar layout is its own copy of the USB one; only the
// navigation bar, the bottom toolbar, the comparison bar and the snapshot extras may differ,
// and the sixth section holds the Wi-Fi panel's buttons.
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

// Compares the Wi-Fi toolbar XML with the USB one and pins down the Wi-Fi panel's buttons. Both
// tests load the files from the source tree as a list of the root's child elements, so a section
// is known by its position, not by its tag. A file that can't be opened or parsed gives an empty
// list, which the tests' asserts must catch before they index into it.
QList<QDomElement> sections(const QString &path)
{
    QFile file(path);
    QDomDocument doc;
    if (!file.open(QIODevice::ReadOnly) || !doc.setContent(&file))
        return {};
    QList<QDomElement> out;
    for (QDomElement e = doc.documentElement().firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        out.append(e);
    return out;
}

// Serialises the element with its whole subtree, so comparing two strings also covers nested
// buttons and their attributes.
QString text(const QDomElement &e)
{
    QString s;
    QTextStream stream(&s);
    e.save(stream, 1);
    return s;
}

TEST(WifiToolBars, EqualToTheUsbLayoutOutsideItsOwnSections)
{
    const QList<QDomElement> usb = sections(QStringLiteral(LUMARO_SOURCE_DIR "/res/UI/resource/UI/ToolBars.xml"));
    const QList<QDomElement> wifi = sections(QStringLiteral(LUMARO_SOURCE_DIR "/res/wifi/UI/resource/UI/ToolBars.xml"));
    // Without this, two unreadable files would have equal sizes of 0 and the loop would pass
    // without comparing anything.
    ASSERT_FALSE(usb.isEmpty());
    ASSERT_EQ(wifi.size(), usb.size());
    for (int i = 0; i < usb.size(); ++i) {
        SCOPED_TRACE(usb[i].tagName().toStdString());
        if (i == 5) {
            EXPECT_EQ(wifi[i].tagName(), QStringLiteral("WifiWidgetButtons"));
            continue;
        }
        EXPECT_EQ(wifi[i].tagName(), usb[i].tagName());
        const int section = i + 1;
        // Sections count from 1 here while i counts from 0: i = 4 is section 5, where only the tag
        // must match, and i = 3 is compared in full.
        if (section == 1 || section == 2 || section == 3 || section == 5)
            continue;
        EXPECT_EQ(text(wifi[i]), text(usb[i]));
    }
}

TEST(WifiToolBars, TheSixthSectionHoldsThePanelButtonsInFileOrder)
{
    const QList<QDomElement> wifi = sections(QStringLiteral(LUMARO_SOURCE_DIR "/res/wifi/UI/resource/UI/ToolBars.xml"));
    ASSERT_GT(wifi.size(), 5);
    struct Row {
        int uID;
        const char *caption;
        int x, y, w, h;
    };
    const Row rows[] = {{1062, "STRING_Close", 330, 10, 20, 20},
                        {1063, "STRING_DeletedPass", 95, 110, 80, 25},
                        {1060, "STRING_Change", 170, 40, 50, 25},
                        {1061, "STRING_Change", 170, 70, 50, 25},
                        {1064, "STRING_Reboot", 185, 110, 60, 25}};
    QDomElement b = wifi[5].firstChildElement();
    for (const Row &r : rows) {
        ASSERT_FALSE(b.isNull()) << r.uID;
        // A missing number reads as 0, which no row expects, so it fails too.
        EXPECT_EQ(b.attribute(QStringLiteral("uID")).toInt(), r.uID);
        EXPECT_EQ(b.attribute(QStringLiteral("Caption")), QLatin1String(r.caption));
        EXPECT_EQ(b.attribute(QStringLiteral("X")).toInt(), r.x);
        EXPECT_EQ(b.attribute(QStringLiteral("Y")).toInt(), r.y);
        EXPECT_EQ(b.attribute(QStringLiteral("W")).toInt(), r.w);
        EXPECT_EQ(b.attribute(QStringLiteral("H")).toInt(), r.h);
        b = b.nextSiblingElement();
    }
    // A button added after the fifth fails here.
    EXPECT_TRUE(b.isNull());
}

} // namespace
