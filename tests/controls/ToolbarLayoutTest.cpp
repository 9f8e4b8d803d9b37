/*
 * Checks the toolbar layout files, the rules that turn their entries into rectangles, and the
 * pictures and captions they name. Sections are read by position into entries, and the tests
 * compare ids, filtered lists and rectangles with tables of expected values. Malformed or extreme
 * input comes from small files written to a temporary folder. The tests of the shipped resources
 * need LUMARO_SOURCE_DIR, because the Wi-Fi bars and the language file are read from the source
 * tree. Tests that build buttons set the screen metrics first.
 */
#include "CommandIds.h"
#include "LangPackage.h"
#include "QVirBtton.h"
#include "QVirToolBar.h"
#include "ScreenMetrics.h"
#include "ToolbarLayout.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ToolbarLayout;

namespace {

// Keeps order, duplicates and zeros, so a comparison also notices a moved or repeated entry.
QList<int> Ids(const QList<Entry> &entries)
{
    QList<int> ids;
    for (const Entry &e : entries)
        ids << e.uID;
    return ids;
}

// EXPECT is used because ASSERT cannot stand in a function that returns a value; a file that fails
// to open marks the test failed and gives empty data.
QByteArray ReadAll(const QString &path)
{
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << qPrintable(path);
    return f.readAll();
}

// The QFile is closed and flushed when it leaves scope, so the caller can read the path at once.
// The file is gone when dir is destroyed, so dir must outlive each use of the path.
QString Write(QTemporaryDir &dir, const char *name, const QByteArray &data)
{
    const QString path = dir.filePath(QLatin1String(name));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(data);
    return path;
}

TEST(LayoutFiles, EverySectionGivesItsIdsInOrder)
{
    using N = Nesting;
    // pos counts the root's children from 0. The nesting must match the section: Direct where the
    // buttons are its own children, InWindows where a window element lies between.
    struct Case { int pos; N nesting; QList<int> ids; };
    const Case cases[] = {
        {0, N::Direct, {406, 400, 401, 402, 403, 404, 405}},
        {1, N::InWindows, {20, 91, 92, 93, 100, 10, 90, 0, 0, 115, 110, 112, 30, 31, 40, 41, 42, 80, 60, 50, 70}},
        {2, N::InWindows, {301, 302, 303, 507, 110, 112, 30, 31, 40, 41, 502, 501, 504, 505, 506, 60, 304}},
        {3, N::InWindows, {301, 302, 303}},
        {4, N::Direct, {621, 622}},
        {5, N::Direct, {61, 63, 62}},
        {6, N::Direct, {21, 22, 23, 24}},
        {7, N::Direct, {5051, 5052}},
        {8, N::Direct, {101, 102, 103}},
        {9, N::Direct, {104}},
        {10, N::Direct, {1000, 1001, 1002, 1003, 1004, 1005}},
        {11, N::Direct, {113, 114}},
        {12, N::Direct, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.pos);
        const auto entries = ReadSection(kToolBarsPath, QStringLiteral("ToolBars"), c.pos, c.nesting);
        // The optional is tested before it is used: no value means that the file could not be read
        // or parsed, while a section without buttons, such as 12, is an empty list.
        ASSERT_TRUE(entries.has_value());
        EXPECT_EQ(Ids(*entries), c.ids);
    }
    const auto palette = ReadWindows(kMarkToolBarPath);
    ASSERT_TRUE(palette.has_value());
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(Ids(*palette), (QList<int>{121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 0,
                                         133, 134, 135, 136}));
    // This goes one level deeper than ReadWindows and takes the entries found at child position 6
    // of the palette file.
    const auto shapes = ReadWindowChild(kMarkToolBarPath, 6);
    ASSERT_TRUE(shapes.has_value());
    EXPECT_EQ(Ids(*shapes), (QList<int>{201, 202, 203, 204, 205}));
}

TEST(LayoutFiles, CommentEntriesAreInertAndEmpty)
{
    const auto entries = ReadSection(kToolBarsPath, QStringLiteral("ToolBars"), 1, Nesting::InWindows);
    ASSERT_TRUE(entries.has_value());
    // Index 7 is the first of the two zeros in the bottom bar's ids: 20, 91, 92, 93, 100, 10 and
    // 90 come before it. Comments keep a place in the list, so indexes count them too.
    const Entry &c = (*entries)[7];
    EXPECT_FALSE(c.isElement);
    EXPECT_EQ(c.uID, 0);
    EXPECT_TRUE(c.caption.isEmpty());
    EXPECT_EQ(QRect(c.x, c.y, c.w, c.h), QRect());
    EXPECT_EQ(c.show, 0);
    EXPECT_EQ(c.picN, kImageDir) << "a missing picture is the bare folder";
}

TEST(LayoutFiles, BottomBarFilterByOutputTypeAndPreset)
{
    const auto entries = ReadSection(kToolBarsPath, QStringLiteral("ToolBars"), 1, Nesting::InWindows);
    ASSERT_TRUE(entries.has_value());
    // The entries from 115 on survive every combination, so the cases below differ in the head
    // alone.
    const QList<int> tail = {115, 110, 112, 30, 31, 40, 41, 42, 80, 60, 50, 70};
    struct Case { int type; bool preset; QList<int> head; };
    // Type 3 adds 92 and 93; the preset adds 100 and the two zero entries. Types 1 and 2 give
    // equal results, and 91 is dropped in all six cases.
    const Case cases[] = {
        {1, false, {20, 10, 90}},
        {2, false, {20, 10, 90}},
        {3, false, {20, 92, 93, 10, 90}},
        {1, true, {20, 100, 10, 90, 0, 0}},
        {2, true, {20, 100, 10, 90, 0, 0}},
        {3, true, {20, 92, 93, 100, 10, 90, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(QStringLiteral("type %1 preset %2").arg(c.type).arg(c.preset).toStdString());
        EXPECT_EQ(Ids(FilterBottomBar(*entries, c.type, c.preset)), c.head + tail);
    }
    // Type 3 with the preset lets the most entries through, and show is set as well, yet 91 is
    // still refused.
    Entry shown91;
    shown91.uID = 91;
    shown91.show = 1;
    EXPECT_FALSE(BottomBarKeeps(1, shown91, 3, true)) << "91 is never added";
}

TEST(LayoutFiles, RectangleRulesAtTwoScales)
{
    Entry e;
    e.x = 47;
    e.y = 54;
    e.w = 38;
    e.h = 38;
    const QRect area(4, 10, 1024, 60);
    const QRect wide(4, 10, 1920, 60);
    struct Case { const char *rule; QRect got; QRect want; };
    // Scaled values are cut, not rounded: 47 gives 66.09 and becomes 66, 54 gives 75.94 and
    // becomes 75, 38 gives 53.4 and becomes 53.
    const double s = 1.40625;
    // The rules differ in their offsets. The wheel adds the area's left and top, the plain rule
    // only the top. The pop-up adds 5 both ways to the plain result, and the area pop-up the
    // area's left as well. The fixed terms 5, 15, 8 and 100 do not grow with the scale. The bottom
    // bar ignores the entry's y, using 10 + 15 = 25, and measures x from the right end: 1024 - 47
    // = 977, times 1.40625, is cut to 1373.
    const Case cases[] = {
        {"wheel 1", WheelRect(area, 1, e), QRect(51, 64, 38, 38)},
        {"wheel s", WheelRect(area, s, e), QRect(4 + 66, 10 + 75, 53, 53)},
        {"bottom 1", BottomBarRect(area, 1, e, 15), QRect(4 + 47, 25, 38, 38)},
        {"bottom s", BottomBarRect(wide, s, e, 15), QRect(4 + 1920 - 1373, 25, 53, 53)},
        {"plain 1", PlainRect(area, 1, e), QRect(47, 64, 38, 38)},
        {"plain s", PlainRect(area, s, e), QRect(66, 85, 53, 53)},
        {"popup 1", PopupRect(area, 1, e), QRect(52, 69, 38, 38)},
        {"popup s", PopupRect(area, s, e), QRect(71, 90, 53, 53)},
        {"area popup 1", AreaPopupRect(area, 1, e), QRect(56, 69, 38, 38)},
        {"area popup s", AreaPopupRect(area, s, e), QRect(75, 90, 53, 53)},
        {"palette 1", PaletteRect(area, 1, e, 15), QRect(4 + 15 + 47 - 8 + 100, 69, 38, 38)},
        {"palette s", PaletteRect(area, s, e, 15), QRect(4 + 15 + 66 - 8 + 100, 90, 53, 53)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rule);
        EXPECT_EQ(c.got, c.want);
    }
}

// Positions count comments at the root as well as elements, so a comment added to the file moves
// all later sections and the callers' fixed positions would then read the wrong bar.
TEST(LayoutFixture, RootCommentShiftsEveryLaterSection)
{
    QTemporaryDir dir;
    QByteArray xml = ReadAll(kToolBarsPath);
    const int at = xml.indexOf("<WindnToolBar>");
    // indexOf gives -1 for a missing tag; stopping here keeps the insertion from landing somewhere
    // meaningless.
    ASSERT_GT(at, 0);
    xml.insert(at, "<!-- inserted -->\n  ");
    const QString path = Write(dir, "shifted.xml", xml);
    const auto pos1 = ReadSection(path, QStringLiteral("ToolBars"), 1, Nesting::InWindows);
    const auto pos2 = ReadSection(path, QStringLiteral("ToolBars"), 2, Nesting::InWindows);
    ASSERT_TRUE(pos1 && pos2);
    // Position 1 is now the comment, which has no buttons: an empty list, not a failure. The
    // whitespace inserted with it takes no position, since the bottom bar is found at 2.
    EXPECT_TRUE(pos1->isEmpty());
    EXPECT_EQ(Ids(*pos2).mid(0, 3), (QList<int>{20, 91, 92})) << "the bottom bar moved one place on";
}

TEST(LayoutFixture, NumbersDefaultToZeroAndBrokenFilesAreRefused)
{
    QTemporaryDir dir;
    // A takes position 0, so the buttons of B are read at position 1. 'abc' is no number and reads
    // 0, as does a missing uID.
    const QString ok = Write(dir, "ok.xml",
                             "<ToolBars><A/><B><Buttons uID='12' X='abc' Y='-3' W=' 7' picN='p.png'/>"
                             "<Buttons Caption='c'/></B></ToolBars>");
    const auto entries = ReadSection(ok, QStringLiteral("ToolBars"), 1, Nesting::Direct);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 2);
    EXPECT_EQ((*entries)[0].uID, 12);
    EXPECT_EQ((*entries)[0].x, 0);
    EXPECT_EQ((*entries)[0].y, -3);
    EXPECT_EQ((*entries)[0].picN, kImageDir + QStringLiteral("p.png"));
    EXPECT_EQ((*entries)[1].uID, 0);
    // The root has two children, so 5 is past the end; that gives an empty list rather than no
    // value.
    EXPECT_TRUE(ReadSection(ok, QStringLiteral("ToolBars"), 5, Nesting::Direct)->isEmpty());

    // The root is left unclosed, so parsing fails even though section A is complete. A missing
    // file gives the same answer, no value.
    const QString broken = Write(dir, "broken.xml", "<ToolBars><A><Buttons uID='1'/></A>");
    EXPECT_FALSE(ReadSection(broken, QStringLiteral("ToolBars"), 0, Nesting::Direct).has_value());
    EXPECT_FALSE(ReadSection(dir.filePath(QStringLiteral("missing.xml")), QStringLiteral("ToolBars"), 0,
                             Nesting::Direct)
                     .has_value());
}

// Absurd numbers in a layout are cut to the design space, so every rectangle rule stays in range.
TEST(LayoutFixture, AbsurdNumbersAreCutToTheDesignSpace)
{
    QTemporaryDir dir;
    // The coordinates here either fit an int and are cut to the limit or, like the W of
    // 99999999999, do not fit and read 0. The uID is not a coordinate and keeps its full value.
    const QString path = Write(dir, "absurd.xml",
                               "<ToolBars><B><Buttons uID='2147483647' X='2147483647' Y='-2147483648' "
                               "W='99999999999' H='8193'/></B></ToolBars>");
    const auto entries = ReadSection(path, QStringLiteral("ToolBars"), 0, Nesting::Direct);
    ASSERT_TRUE(entries.has_value());
    ASSERT_EQ(entries->size(), 1);
    const Entry &e = entries->front();
    EXPECT_EQ(e.uID, 2147483647);
    EXPECT_EQ(e.x, kMaxCoordinate);
    EXPECT_EQ(e.y, -kMaxCoordinate);
    EXPECT_EQ(e.w, 0) << "no number at all (out of int range) reads 0";
    EXPECT_EQ(e.h, kMaxCoordinate);
    const QRect area(0, 0, 3840, 2160);
    const QRect rects[] = {WheelRect(area, 4.0, e), BottomBarRect(area, 4.0, e, 10), PlainRect(area, 4.0, e),
                           PopupRect(area, 4.0, e), AreaPopupRect(area, 4.0, e), PaletteRect(area, 4.0, e, 50)};
    // The sum is taken in 64 bits, so that neither the absolute values nor the addition can
    // overflow. The factor 4 is the scale passed above; a coordinate that wrapped round near the
    // int limits would break the bound.
    for (const QRect &r : rects)
        EXPECT_LE(std::abs(qint64(r.left())) + std::abs(qint64(r.width())), qint64(8) * kMaxCoordinate * 4);
}

// A pop-up reading section 8 the way the picture-mode pop-up does.
class PopupBar : public QVirToolBar
{
public:
    // The optional from ReadSection goes on unchecked: AddSectionBttons answers false and adds no
    // buttons when it has no value. The lambda supplies this pop-up's own rectangle rule at scale
    // 1.
    bool LoadXml(QString path) override
    {
        const QRect area(0, 0, 200, 100);
        return AddSectionBttons(ReadSection(path, QStringLiteral("ToolBars"), 8, Nesting::Direct),
                                [&](const Entry &e) { return PopupRect(area, 1.0, e); }, false);
    }
};

TEST(LayoutFixture, LoadXmlRefusesAFileThatDoesNotParse)
{
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
    QTemporaryDir dir;
    QByteArray broken = ReadAll(kToolBarsPath);
    // Cuts everything from the last closing root tag on, so the sections stay whole but the
    // document no longer parses.
    broken.chop(broken.size() - broken.lastIndexOf("</ToolBars>"));
    PopupBar bad;
    EXPECT_FALSE(bad.LoadXml(Write(dir, "cut.xml", broken)));
    EXPECT_TRUE(bad.Bttons().isEmpty());

    PopupBar good;
    EXPECT_TRUE(good.LoadXml(kToolBarsPath));
    ASSERT_EQ(good.Bttons().size(), 3);
    EXPECT_EQ(good.Bttons()[1]->GetID(), 102);
    // The pop-up rule adds 5 each way at scale 1 with the area at the origin, so (55, 60) comes
    // from an entry at (50, 55).
    EXPECT_EQ(good.Bttons()[1]->GetRect(), QRect(55, 60, 40, 40));
    EXPECT_NE(good.Bttons()[1]->GetNormalPixmap(), nullptr);
}

// Every element carrying a uID in the shipped layout files of both programs, with its pictures.
struct Shipped
{
    QList<int> ids;
    QStringList pictures;
};

// Walks the tree depth first, whatever the nesting, and so needs no section positions. Comments
// are passed over because only child elements are followed. Repeated ids and pictures are kept.
void Collect(const QDomElement &el, Shipped &out)
{
    if (el.hasAttribute(QStringLiteral("uID")))
        out.ids << el.attribute(QStringLiteral("uID")).toInt();
    for (const char *a : {"picN", "picDn", "picOver", "picDis"})
        if (el.hasAttribute(QLatin1String(a)))
            out.pictures << el.attribute(QLatin1String(a));
    for (QDomElement c = el.firstChildElement(); !c.isNull(); c = c.nextSiblingElement())
        Collect(c, out);
}

// A file that fails to parse marks the test failed and adds nothing, and the remaining files are
// still read.
Shipped ReadShipped()
{
    Shipped out;
    // The Wi-Fi program's own bars, read from the sources: this program embeds the USB ones.
    const QString wifiBars =
        qEnvironmentVariable("LUMARO_SOURCE_DIR") + QStringLiteral("/res/wifi/UI/resource/UI/ToolBars.xml");
    for (const QString &path : {kToolBarsPath, kMarkToolBarPath, kWidgetButtonsPath, wifiBars}) {
        QDomDocument doc;
        EXPECT_TRUE(doc.setContent(ReadAll(path))) << qPrintable(path);
        Collect(doc.documentElement(), out);
    }
    return out;
}

TEST(LayoutFiles, EveryIdIsANamedCommand)
{
    const Shipped shipped = ReadShipped();
    // Without this floor, files that gave no ids would let the loop below pass without checking
    // anything.
    ASSERT_GT(shipped.ids.size(), 100);
    for (int id : shipped.ids)
        EXPECT_TRUE(CommandIds::IsKnown(id)) << id;
    // An id outside the set must be refused, or a check that accepts every number would pass as
    // well.
    EXPECT_FALSE(CommandIds::IsKnown(111));
}

// Every caption-style button of both programs' layouts ("confirm", "Reset", ...) holds its
// text in both languages, at three screen scales and on desktops of 96 and 144 dpi.
TEST(Resources, CaptionButtonsHoldTheirText)
{
    const QString source = qEnvironmentVariable("LUMARO_SOURCE_DIR");
    ASSERT_FALSE(source.isEmpty());
    struct Caption { QString key; QSize size; };
    QList<Caption> captions;
    for (const QString &path : {kToolBarsPath, source + QStringLiteral("/res/wifi/UI/resource/UI/ToolBars.xml")}) {
        QDomDocument doc;
        ASSERT_TRUE(doc.setContent(ReadAll(path)));
        const QDomNodeList buttons = doc.elementsByTagName(QStringLiteral("Buttons"));
        for (int i = 0; i < buttons.size(); ++i) {
            const QDomElement e = buttons.at(i).toElement();
            // Buttons that name btn.png are the caption ones: that picture does not exist, as the
            // picture test below confirms, so they depend on their text.
            if (e.attribute(QStringLiteral("picN")) == QLatin1String("btn.png"))
                captions.append({e.attribute(QStringLiteral("Caption")),
                                 QSize(e.attribute(QStringLiteral("W")).toInt(), e.attribute(QStringLiteral("H")).toInt())});
        }
    }
    ASSERT_GE(captions.size(), 4);
    SetLangPackagePathForTest(source + QStringLiteral("/res/lang/lang.xml"));
    for (const char *language : {"0", "1"}) {
        ASSERT_TRUE(LoadLanguage(QLatin1String(language)));
        for (const QSize screen : {QSize(800, 600), QSize(1024, 768), QSize(1920, 1080)}) {
            InitScreenMetrics(QRect(QPoint(0, 0), screen), QRect(QPoint(0, 0), screen));
            // Read after InitScreenMetrics, because the scale follows the screen just set.
            const double s = GetScaleFactor();
            for (int dpi : {96, 144}) {
                for (const Caption &c : captions) {
                    SCOPED_TRACE(QStringLiteral("%1 language %2 %3x%4 %5 dpi")
                                     .arg(c.key, QLatin1String(language)).arg(screen.width()).arg(screen.height()).arg(dpi)
                                     .toStdString());
                    // The 8 pixel margin on every side leaves room for text that spills over the
                    // button; in an image of the button's own size it would be clipped and go
                    // unnoticed.
                    const QRect r(8, 8, int(c.size.width() * s), int(c.size.height() * s));
                    QImage img(r.width() + 16, r.height() + 16, QImage::Format_ARGB32);
                    img.fill(Qt::black);
                    // Fonts sized in points follow the image's resolution, so it has to be set
                    // before the painter begins. 96 dpi is 96 / 0.0254, cut to 3779 dots per
                    // metre.
                    img.setDotsPerMeterX(int(dpi / 0.0254));
                    img.setDotsPerMeterY(int(dpi / 0.0254));
                    QVirBtton b;
                    b.Create(c.key, r, 1);
                    QPainter painter(&img);
                    b.Draw(&painter);
                    painter.end();
                    QRect text;
                    // Gathers the bounding box of all pixels brighter than 200; on the black
                    // ground these are taken to be the text.
                    for (int y = 0; y < img.height(); ++y)
                        for (int x = 0; x < img.width(); ++x)
                            if (qGray(img.pixel(x, y)) > 200)
                                text |= QRect(x, y, 1, 1);
                    // Without bright pixels the box would be empty and say nothing about the fit,
                    // so the test stops here.
                    ASSERT_FALSE(text.isEmpty());
                    EXPECT_TRUE(r.contains(text)) << text.x() << "," << text.y() << " " << text.width() << "x"
                                                  << text.height();
                }
            }
        }
    }
    // The language, its path and the metrics are shared by the whole process, so they are put back
    // for the tests that follow.
    LoadLanguage(QStringLiteral("1"));
    SetLangPackagePathForTest(QString());
    InitScreenMetrics(QRect(0, 0, 1024, 768), QRect(0, 0, 1024, 768));
}

// Qt looks up a resource path without the slash after the colon from the root of the resource
// tree, so both forms must reach the same file.
TEST(Resources, BothSpellingsResolve)
{
    for (const char *name : {"ToolBars.xml", "MarkToolBar.xml", "WidgetButtons.xml", "image/bar_Mid.png"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(QFile::exists(QStringLiteral(":res/UI/resource/UI/") + QLatin1String(name)));
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/res/UI/resource/UI/") + QLatin1String(name)));
    }
}

// Pictures named by the programs' code, besides those of the layout files.
const char *const kCodePictures[] = {
    "bar_Topleft.png", "barRt_rightUp.png", "barRt_Up.png", "barDn_Left.png", "bar_Right.png",
    "bar_Mid.png", "bar_Down.png", "bar_DownLeft.png", "barRt_RightDn.png", "barDn_leftUp.png",
    "barDn_LeftDn.png", "barDn_Up.png", "barDn_rightUp.png", "barDn_RightDn.png", "barRt_leftUp.png",
    "barRt_LeftDn.png", "barRt_Left.png", "barDn_UpOutMax.png", "barDn_UpOutMin.png",
    "barRt_LeftOutMax.png", "barRt_LeftOutMin.png", "toolbarframe.png", "SliderAll.png", "SliderIn.png",
    "SliderInDefaut.png", "SliderDefaut.png", "Slider.png", "mouseNotOver.png", "mouseOver1.png",
    "mouseOver.png", "mouseDown.png", "Player_Pause.png", "Palyer_Play.png", "mainnav.png",
    "RBar_menuadd.png", "LineStyleDlg.png", "LineWidthDlg.png", "lineMouseOver.png", "LineMouseDown.png",
    "SelectedSign.png", "VideoPropertyDlg.png", "bar_Recoding.png", "Bar_Record.png",
    "closescreenpre.png", "closescreenon.png", "Camera_over.png",
    "DnBar_truecolor.png", "DnBar_scan.png", "DnBar_ScanMoreOV.png", "DnBar_left90.png",
};

TEST(Resources, EveryNamedPictureLoadsExceptTheCaptionOnes)
{
    QStringList names = ReadShipped().pictures;
    for (const char *n : kCodePictures)
        names << QLatin1String(n);
    names.removeDuplicates();
    // The layouts name these pictures but none exists, and LoadPixmap must answer null for them.
    // Adding one of the files makes this test fail until its name is taken off the list.
    const QStringList absent = {QStringLiteral("btn.png"), QStringLiteral("mss.png"), QStringLiteral("ver.png")};
    for (const QString &name : std::as_const(names)) {
        SCOPED_TRACE(name.toStdString());
        const auto pm = LoadPixmap(kImageDir + name);
        if (absent.contains(name)) {
            EXPECT_EQ(pm, nullptr);
            continue;
        }
        ASSERT_NE(pm, nullptr);
        EXPECT_FALSE(pm->isNull());
    }
    for (const char *name : {"close.png", "config.png", "EraserCursor.png", "CurHalftranspasent.cur",
                             // the screen-recording frame's buttons
                             "startscreenpre.png", "startscreenon.png", "triangle.png", "fullscreenarelpress.png",
                             "fullscreenarelon.png", "onearelpre.png", "onearelon.png", "twoarelpre.png",
                             "twoarelon.png", "threearelpre.png", "threearelon.png", "closescreenpre.png",
                             "closescreenon.png"}) {
        SCOPED_TRACE(name);
        const auto pm = LoadPixmap(QStringLiteral(":/res/img/resource/static/") + QLatin1String(name));
        ASSERT_NE(pm, nullptr);
        EXPECT_FALSE(pm->isNull());
    }
    // These two are ordinary files beside the executable, not resources, so the build has to put
    // them there.
    const QString programDir = QCoreApplication::applicationDirPath();
    for (const char *name : {"tql.png", "tql.ico"})
        EXPECT_FALSE(QImage(programDir + QLatin1Char('/') + QLatin1String(name)).isNull()) << name;
}

TEST(Resources, FixedPictureSizes)
{
    struct Case { const char *name; QSize size; };
    const Case cases[] = {
        {"bar_Topleft.png", {15, 15}}, {"barRt_rightUp.png", {15, 15}}, {"barRt_Up.png", {15, 15}},
        {"barDn_Left.png", {15, 15}}, {"bar_Right.png", {15, 15}}, {"bar_Down.png", {15, 15}},
        {"bar_DownLeft.png", {15, 15}}, {"barRt_RightDn.png", {15, 15}}, {"barRt_leftUp.png", {15, 15}},
        {"bar_Mid.png", {50, 50}}, {"SliderAll.png", {440, 25}}, {"SliderIn.png", {440, 25}},
        {"SliderInDefaut.png", {476, 21}}, {"SliderDefaut.png", {70, 70}}, {"Slider.png", {70, 70}},
        {"VideoPropertyDlg.png", {260, 310}}, {"mainnav.png", {155, 155}},
        {"mainnav_logobtn.png", {64, 64}}, {"mainnav_snapbtn.png", {46, 75}},
    };
    // A missing picture gives a null QImage of size 0 x 0, so it fails here as well. The 15 x 15
    // pieces match the corner size that the frame tests expect.
    for (const Case &c : cases)
        EXPECT_EQ(QImage(kImageDir + QLatin1String(c.name)).size(), c.size) << c.name;
    EXPECT_EQ(QImage(QStringLiteral(":/res/img/resource/static/EraserCursor.png")).size(), QSize(32, 32));
}

} // namespace
