/*
 * Reads toolbar layouts from XML into flat lists of entries and turns entries into button
 * rectangles. The Read functions parse the file anew on each call, pick nodes by position and
 * convert them through ReadEntry. The Rect functions then scale an entry's design coordinates into
 * a given area, each with its own anchor and offsets. FilterBottomBar works on positions in the
 * list, so it needs the list as read, with nothing removed.
 */
#include "ToolbarLayout.h"

#include <QDomDocument>
#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

namespace ToolbarLayout {
namespace {

Q_LOGGING_CATEGORY(lcLayout, "lumaro.layout")

std::optional<QDomDocument> Parse(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCWarning(lcLayout) << "cannot open layout" << path;
        return std::nullopt;
    }
    QDomDocument doc;
    QString error;
    int line = 0;
    int column = 0;
    if (!doc.setContent(&file, &error, &line, &column)) {
        qCWarning(lcLayout) << "layout" << path << "does not parse:" << error << "at line" << line;
        return std::nullopt;
    }
    return doc;
}

// A missing or unreadable attribute counts as 0, the same as a written 0.
int Number(const QDomElement &el, const QString &name)
{
    bool ok = false;
    const int v = el.attribute(name).toInt(&ok, 10);
    return ok ? v : 0;
}

Entry ReadEntry(const QDomNode &node)
{
    Entry e;
    const QDomElement el = node.toElement(); // null for a comment: every read is empty
    e.isElement = !el.isNull();
    e.caption = el.attribute(QStringLiteral("Caption"));
    e.uID = Number(el, QStringLiteral("uID"));
    e.x = Coordinate(el.attribute(QStringLiteral("X")));
    e.y = Coordinate(el.attribute(QStringLiteral("Y")));
    e.w = Coordinate(el.attribute(QStringLiteral("W")));
    e.h = Coordinate(el.attribute(QStringLiteral("H")));
    // The picture paths get the directory prefix even when the attribute is missing, so an empty
    // path is no test for "no picture".
    e.picN = kImageDir + el.attribute(QStringLiteral("picN"));
    e.picDn = kImageDir + el.attribute(QStringLiteral("picDn"));
    e.picOver = kImageDir + el.attribute(QStringLiteral("picOver"));
    e.picDis = kImageDir + el.attribute(QStringLiteral("picDis"));
    e.show = Number(el, QStringLiteral("show"));
    return e;
}

// Comments are appended too: dropping them here would shift the positions that BottomBarKeeps goes
// by.
void AppendChildren(const QDomNode &parent, QList<Entry> &out)
{
    const QDomNodeList kids = parent.childNodes();
    for (int i = 0; i < kids.count(); ++i)
        out.append(ReadEntry(kids.at(i)));
}

} // namespace

// "9000" gives 8192 and "-9000" gives -8192; text that toInt cannot read, such as "12px", gives 0.
int Coordinate(const QString &text)
{
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    return ok ? std::clamp(v, -kMaxCoordinate, kMaxCoordinate) : 0;
}

std::optional<QList<Entry>> ReadSection(const QString &path, const QString &rootName, int position,
                                        Nesting nesting)
{
    const auto doc = Parse(path);
    if (!doc)
        return std::nullopt;
    QList<Entry> out;
    // Finds matching elements at any depth, so several roots can add to one list.
    const QDomNodeList roots = doc->elementsByTagName(rootName);
    for (int r = 0; r < roots.count(); ++r) {
        const QDomNodeList sections = roots.at(r).childNodes();
        // A root with too few children adds nothing, and the search goes on with the next one.
        if (sections.count() <= position)
            continue;
        const QDomNode section = sections.at(position);
        if (nesting == Nesting::Direct) {
            AppendChildren(section, out);
        } else {
            // Each child of the section is taken as a window without a look at its tag name; a
            // comment has no children and so adds nothing.
            const QDomNodeList windows = section.childNodes();
            for (int w = 0; w < windows.count(); ++w)
                AppendChildren(windows.at(w), out);
        }
    }
    return out;
}

std::optional<QList<Entry>> ReadWindowChild(const QString &path, int position)
{
    return ReadSection(path, QStringLiteral("Window"), position, Nesting::Direct);
}

std::optional<QList<Entry>> ReadWindows(const QString &path)
{
    const auto doc = Parse(path);
    if (!doc)
        return std::nullopt;
    QList<Entry> out;
    const QDomNodeList windows = doc->elementsByTagName(QStringLiteral("Window"));
    for (int w = 0; w < windows.count(); ++w)
        AppendChildren(windows.at(w), out);
    return out;
}

// The cast drops the fraction: 3 * 1.25 = 3.75 gives 3, and -3.75 gives -3.
static int T(double v) { return static_cast<int>(v); }

QRect WheelRect(QRect area, double s, const Entry &e)
{
    return QRect(area.left() + T(s * e.x), area.top() + T(s * e.y), T(s * e.w), T(s * e.h));
}

// Anchored to the right end of the area: x is turned into a distance from the 1024 design edge.
// With x 924, scale 1.5 and an area from 0 to a width of 1536, the button starts at 1536 - 150 =
// 1386. The top comes from buttonTop, unscaled, and e.y is not used.
QRect BottomBarRect(QRect area, double s, const Entry &e, int buttonTop)
{
    return QRect(area.left() + area.width() - T(s * (1024 - e.x)), area.top() + buttonTop,
                 T(s * e.w), T(s * e.h));
}

QRect PlainRect(QRect area, double s, const Entry &e)
{
    return QRect(T(s * e.x), area.top() + T(s * e.y), T(s * e.w), T(s * e.h));
}

// The 5-pixel margins are added after scaling and stay the same at every scale. Unlike
// AreaPopupRect, area.left() is not counted.
QRect PopupRect(QRect area, double s, const Entry &e)
{
    return QRect(T(s * e.x) + 5, area.top() + T(s * e.y) + 5, T(s * e.w), T(s * e.h));
}

QRect AreaPopupRect(QRect area, double s, const Entry &e)
{
    return QRect(area.left() + T(s * e.x) + 5, area.top() + T(s * e.y) + 5, T(s * e.w),
                 T(s * e.h));
}

// The offsets are not scaled: with area.left() 0, frameWidth 20, scale 1 and x 10 the button
// starts at 20 + 10 - 8 + 100 = 122.
QRect PaletteRect(QRect area, double s, const Entry &e, int frameWidth)
{
    return QRect(area.left() + frameWidth + T(s * e.x) - 8 + 100, area.top() + T(s * e.y) + 5,
                 T(s * e.w), T(s * e.h));
}

// Position decides before the show attribute: entry 1 is always left out, and entries 2 and 3
// depend on outputType alone. For the others presetHeld overrides a show other than 1.
bool BottomBarKeeps(int k, const Entry &e, int outputType, bool presetHeld)
{
    if (k == 1)
        return false;
    if (k == 2 || k == 3)
        return outputType == 3;
    return e.show == 1 || presetHeld;
}

QList<Entry> FilterBottomBar(const QList<Entry> &entries, int outputType, bool presetHeld)
{
    QList<Entry> out;
    // k counts positions in the input list, not in the output, so filtering a list twice would
    // apply the rules to the wrong entries.
    for (int k = 0; k < entries.size(); ++k)
        if (BottomBarKeeps(k, entries[k], outputType, presetHeld))
            out.append(entries[k]);
    return out;
}

} // namespace ToolbarLayout
