// The Wi-Fi program's toolbar layout is its own copy of the USB one; only the
// navigation bar, the bottom toolbar, the comparison bar and the snapshot extras may differ.
#include <QDomDocument>
#include <QFile>
#include <QTextStream>

#include <gtest/gtest.h>

namespace {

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
    ASSERT_FALSE(usb.isEmpty());
    ASSERT_EQ(wifi.size(), usb.size());
    for (int i = 0; i < usb.size(); ++i) {
        SCOPED_TRACE(usb[i].tagName().toStdString());
        EXPECT_EQ(wifi[i].tagName(), usb[i].tagName());
        const int section = i + 1;
        if (section == 1 || section == 2 || section == 3 || section == 5)
            continue;
        EXPECT_EQ(text(wifi[i]), text(usb[i]));
    }
}

} // namespace
