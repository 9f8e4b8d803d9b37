// Draws every picture of the programs and writes them, with a resource list,
// into the build tree: artgen <resource dir>.
// One flat style: white glyphs on the dark skin; hover and pressed variants
// add a blue plate, disabled ones grey the glyph.

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <vector>

namespace {

// Paints button, frame, slider and cursor pictures with QPainter and writes them as files plus a
// Qt resource list. AllPictures only collects names, sizes and drawing closures; main then renders
// them one by one onto transparent images, saves them and notes each path for the list. For
// buttons the file stem decides the look: VariantOf picks the state from its ending, BaseKey
// reduces it to a key, Plate paints the background and Glyph the symbol. A new or renamed button
// therefore has to follow the suffix and prefix tables in those two functions.
const QColor kSkin(38, 52, 70, 235);
const QColor kSkinEdge(92, 128, 168, 255);
const QColor kHover(61, 165, 224, 170);
const QColor kDown(31, 111, 168, 230);
const QColor kGlyph(255, 255, 255);
const QColor kGlyphDisabled(138, 138, 138);

// Hover and Down change the plate behind the glyph, Disabled changes the glyph's colour, and
// Normal draws the bare white glyph.
enum class Variant { Normal, Hover, Down, Disabled };

// One file to produce. The closure runs long after AllPictures has returned, so it must hold its
// data by value and never refer to that function's locals.
struct Picture
{
    // main compares this with "image"; any other value sends the file to the static folder.
    QString folder; // "image" or "static"
    QString name;
    // Size in pixels; draw receives the rectangle from 0, 0 to w, h.
    int w;
    int h;
    std::function<void(QPainter &, QRectF)> draw;
};

// Guards the short endings "on" and "pre", which also occur in ordinary names: without it
// DnBar_resolution would count as pressed and lose its last two letters.
bool IsScreenPair(const QString &stem)
{
    return stem.contains(QLatin1String("screen")) || stem.contains(QLatin1String("arel"));
}

// Reads the state from the end of the stem, with upper and lower case told apart: DnBar_zoominOv
// is Hover, DnBar_zoominDn is Down, DnBar_zoominDefault is Disabled. A stem without a known ending
// is Normal, so a misspelt suffix shows up as a picture without a plate.
Variant VariantOf(const QString &stem)
{
    // "Recoding" is the end of a name rather than a state suffix; it gives bar_Recoding the
    // pressed plate.
    static const char *down[] = {"Dn", "press", "Recoding"};
    static const char *hover[] = {"Ov", "OV", "Over", "over", "hover", "db"};
    if (stem.endsWith(QLatin1String("Default")))
        return Variant::Disabled;
    for (const char *h : hover)
        if (stem.endsWith(QLatin1String(h)))
            return Variant::Hover;
    for (const char *d : down)
        if (stem.endsWith(QLatin1String(d)))
            return Variant::Down;
    // The screen-recording frame's pictures come in pairs "…pre" and "…on".
    if (IsScreenPair(stem) && stem.endsWith(QLatin1String("on")))
        return Variant::Down;
    // The "pre" half of a pair ends up here, while fullscreenarelpress was already caught by
    // "press".
    return Variant::Normal;
}

// Stem without its variant suffix, lower case, for choosing the glyph.
QString BaseKey(QString stem)
{
    // The first match wins, so "hover" has to stand before "over": otherwise mainnav_logobtnhover
    // would be cut to mainnav_logobtnh and find no glyph. The length test in the loop leaves at
    // least three characters of the stem.
    static const char *suffixes[] = {"Default", "press", "hover", "Over", "over", "Dn", "Ov", "OV", "db"};
    bool cut = false;
    for (const char *s : suffixes)
        if (stem.endsWith(QLatin1String(s)) && stem.size() > int(strlen(s)) + 2) {
            stem.chop(int(strlen(s)));
            cut = true;
            break;
        }
    // Tried only when no suffix was cut: startscreenon and startscreenpre both become startscreen.
    if (!cut && IsScreenPair(stem)) {
        if (stem.endsWith(QLatin1String("pre")))
            stem.chop(3);
        else if (stem.endsWith(QLatin1String("on")))
            stem.chop(2);
    }
    // Matching is case-sensitive, hence both Bar_ and bar_. The loop does not stop at a hit, so a
    // prefix further down the list could be cut from what remains.
    for (const char *p : {"DnBar_", "RBar_", "Comp_", "GetBmp_", "mainnav_", "Bar_", "bar_"})
        if (stem.startsWith(QLatin1String(p)))
            stem = stem.mid(int(strlen(p)));
    // Glyph compares with lower-case keys, so DnBar_ScanMoreOV arrives there as scanmore.
    return stem.toLower();
}

// Round caps and joins let separately drawn lines, such as an arrow's shaft and barbs, meet
// without notches.
QPen GlyphPen(const QColor &c, qreal w) { return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin); }

// Draws a shaft and two barbs of length head, in pixels, each 35 degrees off the shaft.
void Arrow(QPainter &p, QPointF from, QPointF to, qreal head)
{
    p.drawLine(from, to);
    // Runs backwards from the tip, because setLength and setAngle keep a line's first point: both
    // barbs then start at the tip.
    const QLineF l(to, from);
    QLineF a = l;
    a.setLength(head);
    a.setAngle(l.angle() + 35);
    QLineF b = l;
    b.setLength(head);
    b.setAngle(l.angle() - 35);
    p.drawLine(a);
    p.drawLine(b);
}

// Draws a lens with a bar in it and a handle; a positive sign adds the upright stroke that turns
// the minus into a plus. In a 40 pixel square the lens spans 7.2 to 25.6 and the handle ends at
// 33.6.
void Magnifier(QPainter &p, QRectF r, int sign)
{
    const QRectF lens(r.left() + r.width() * 0.18, r.top() + r.height() * 0.18, r.width() * 0.46, r.height() * 0.46);
    p.drawEllipse(lens);
    // Starts a tenth inside the corner of the lens's bounding box, since the circle itself does
    // not reach that corner.
    p.drawLine(QPointF(lens.right() - lens.width() * 0.1, lens.bottom() - lens.height() * 0.1),
               QPointF(r.right() - r.width() * 0.16, r.bottom() - r.height() * 0.16));
    const QPointF c = lens.center();
    const qreal k = lens.width() * 0.25;
    p.drawLine(QPointF(c.x() - k, c.y()), QPointF(c.x() + k, c.y()));
    if (sign > 0)
        p.drawLine(QPointF(c.x(), c.y() - k), QPointF(c.x(), c.y() + k));
}

// Draws three quarters of a circle with two short barbs at the angle where the arc starts, 120
// degrees for clockwise and 60 otherwise.
void Rotate(QPainter &p, QRectF r, bool clockwise)
{
    const QRectF arc = r.adjusted(r.width() * 0.22, r.height() * 0.22, -r.width() * 0.22, -r.height() * 0.22);
    // Qt takes arc angles in sixteenths of a degree, from three o'clock, with positive sweeps
    // counter-clockwise.
    p.drawArc(arc, clockwise ? 120 * 16 : 60 * 16, clockwise ? -270 * 16 : 270 * 16);
    const qreal a = qDegreesToRadians(clockwise ? 120.0 : 60.0);
    // The sine is subtracted because y grows downwards. In a 40 pixel square the radius is 11.2,
    // so 60 degrees gives about 25.6, 10.3.
    const QPointF end(arc.center().x() + arc.width() / 2 * qCos(a), arc.center().y() - arc.height() / 2 * qSin(a));
    const qreal k = r.width() * 0.12;
    p.drawLine(end, end + QPointF(clockwise ? k : -k, 0));
    p.drawLine(end, end + QPointF(0, k));
}

// Centres bold text in r, in the pen already set. The size is a share of the height, so a caller
// that enlarges r to move the text also enlarges the letters.
void Label(QPainter &p, QRectF r, const QString &text, qreal scale = 0.34)
{
    // If this family is not installed, Qt substitutes another and the lettering differs between
    // machines.
    QFont f(QStringLiteral("Liberation Sans"));
    // At least 6 pixels, as a font needs a positive size: a height of 40 gives 13, the digit of a
    // 38 pixel pen button ends at 6.
    f.setPixelSize(qMax(6, int(r.height() * scale)));
    f.setBold(true);
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, text);
}

// Draws a frame and the lines between its cells. With three columns in a 40 pixel square the frame
// runs from 8 to 32 and the lines fall at 16 and 24; one column and one row leave the bare frame.
void Panes(QPainter &p, QRectF r, int cols, int rows)
{
    const QRectF b = r.adjusted(r.width() * 0.2, r.height() * 0.24, -r.width() * 0.2, -r.height() * 0.24);
    p.drawRect(b);
    for (int c = 1; c < cols; ++c)
        p.drawLine(QPointF(b.left() + b.width() * c / cols, b.top()), QPointF(b.left() + b.width() * c / cols, b.bottom()));
    for (int w = 1; w < rows; ++w)
        p.drawLine(QPointF(b.left(), b.top() + b.height() * w / rows), QPointF(b.right(), b.top() + b.height() * w / rows));
}

// Draws a rounded body, a round lens and three lines for the hump on top. The lens radius follows
// the body's height, while the corner radius stays at 3 pixels at any size.
void Camera(QPainter &p, QRectF r)
{
    const QRectF body = r.adjusted(r.width() * 0.18, r.height() * 0.32, -r.width() * 0.18, -r.height() * 0.24);
    p.drawRoundedRect(body, 3, 3);
    p.drawEllipse(body.center(), body.height() * 0.28, body.height() * 0.28);
    p.drawLine(QPointF(body.left() + body.width() * 0.3, body.top()), QPointF(body.left() + body.width() * 0.38, body.top() - r.height() * 0.08));
    p.drawLine(QPointF(body.left() + body.width() * 0.38, body.top() - r.height() * 0.08), QPointF(body.left() + body.width() * 0.62, body.top() - r.height() * 0.08));
    p.drawLine(QPointF(body.left() + body.width() * 0.62, body.top() - r.height() * 0.08), QPointF(body.left() + body.width() * 0.7, body.top()));
}

// Alternates ten points between an outer and an inner radius, 36 degrees apart. In a 40 pixel
// square the radii are 12.8 and about 5.4.
void Star(QPainter &p, QRectF r)
{
    QPainterPath path;
    const QPointF c = r.center();
    const qreal ro = r.width() * 0.32, ri = ro * 0.42;
    for (int i = 0; i < 10; ++i) {
        // With y growing downwards, -90 degrees is straight up, so the first point is the top tip.
        const qreal a = qDegreesToRadians(-90.0 + 36.0 * i);
        const qreal rr = (i % 2) ? ri : ro;
        const QPointF pt(c.x() + rr * qCos(a), c.y() + rr * qSin(a));
        i ? path.lineTo(pt) : path.moveTo(pt);
    }
    path.closeSubpath();
    p.drawPath(path);
}

// Glyph of a button by the key of its name; unknown keys get a short label.
void Glyph(QPainter &p, QRectF r, const QString &key, const QColor &c)
{
    // The pen follows the size but never gets thinner than 1.5: a 40 pixel button gets about 2.2,
    // a 20 pixel one 1.5.
    p.setPen(GlyphPen(c, qMax(1.5, r.width() / 18)));
    p.setBrush(Qt::NoBrush);
    const QPointF m = r.center();
    // Coordinates below are in tenths of the width and are used for both axes, so r has to be a
    // square or the glyph leaves its place.
    const qreal u = r.width() / 10;
    // Compares the whole key, not a part of it. The branches below are tried in order and the
    // first hit draws.
    auto is = [&](std::initializer_list<const char *> keys) {
        for (const char *k : keys)
            if (key == QLatin1String(k))
                return true;
        return false;
    };
    if (is({"zoomin"})) Magnifier(p, r, 1);
    else if (is({"zoomout"})) Magnifier(p, r, -1);
    else if (is({"left90", "undo", "rotleft"})) Rotate(p, r, false);
    else if (is({"right90", "redo", "rotright"})) Rotate(p, r, true);
    else if (is({"anyangle"})) { Rotate(p, r, true); Label(p, r, QStringLiteral("°"), 0.3); }
    else if (is({"fitwindow", "fullscreenarel"})) {
        const QRectF b = r.adjusted(2.2 * u, 2.2 * u, -2.2 * u, -2.2 * u);
        Arrow(p, b.center(), b.topLeft(), u * 1.3);
        Arrow(p, b.center(), b.bottomRight(), u * 1.3);
    } else if (is({"realsize"})) Label(p, r, QStringLiteral("1:1"));
    else if (is({"ocr", "text"})) Label(p, r, QStringLiteral("T"), 0.5);
    else if (is({"scan", "scanmore", "snapbtn", "recognscan"})) {
        // The camera comes first and the variants add a sign. Their label rectangle is moved right
        // by 4u and stretched to 16u high, which centres the sign at 9u, 4u, and makes its font 22
        // pixels on a 40 pixel button.
        Camera(p, r);
        if (key == QLatin1String("scanmore")) Label(p, r.adjusted(u * 4, -u * 4, u * 4, u * 2), QStringLiteral("+"), 0.35);
        if (key == QLatin1String("recognscan")) Label(p, r.adjusted(u * 4, -u * 4, u * 4, u * 2), QStringLiteral("A"), 0.3);
    } else if (is({"rectselect", "select"})) {
        if (key == QLatin1String("select")) {
            QPainterPath a;
            a.moveTo(m.x() - 2 * u, m.y() - 3 * u);
            a.lineTo(m.x() + 2.2 * u, m.y() + 0.6 * u);
            a.lineTo(m.x() + 0.2 * u, m.y() + 0.9 * u);
            a.lineTo(m.x() - 0.6 * u, m.y() + 3 * u);
            a.closeSubpath();
            p.drawPath(a);
        } else {
            // A changed copy keeps the colour and width set above and alters the line style alone.
            QPen pen = p.pen();
            pen.setStyle(Qt::DashLine);
            p.setPen(pen);
            p.drawRect(r.adjusted(2.5 * u, 2.8 * u, -2.5 * u, -2.8 * u));
        }
    } else if (is({"autocrop"})) {
        // Two right angles that cross each other. The points are multiples of u, so the corner of
        // r has to be added to each.
        p.drawLine(QPointF(3 * u, 1.8 * u) + r.topLeft(), QPointF(3 * u, 7 * u) + r.topLeft());
        p.drawLine(QPointF(3 * u, 7 * u) + r.topLeft(), QPointF(8.2 * u, 7 * u) + r.topLeft());
        p.drawLine(QPointF(1.8 * u, 3 * u) + r.topLeft(), QPointF(7 * u, 3 * u) + r.topLeft());
        p.drawLine(QPointF(7 * u, 3 * u) + r.topLeft(), QPointF(7 * u, 8.2 * u) + r.topLeft());
    } else if (is({"colorset", "truecolor", "color"})) {
        // Three opaque discs of radius 1.625u, in fixed colours whatever the state. Each covers
        // part of the ones before it, so their order shows.
        const qreal d = 2.6 * u;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 70, 70)); p.drawEllipse(QPointF(m.x(), m.y() - 1.2 * u), d / 1.6, d / 1.6);
        p.setBrush(QColor(70, 200, 90)); p.drawEllipse(QPointF(m.x() - 1.3 * u, m.y() + 1 * u), d / 1.6, d / 1.6);
        p.setBrush(QColor(70, 120, 230)); p.drawEllipse(QPointF(m.x() + 1.3 * u, m.y() + 1 * u), d / 1.6, d / 1.6);
    } else if (is({"ocolor"})) {
        p.drawEllipse(m, 2.8 * u, 2.8 * u);
        p.setBrush(c);
        // Starts at the top and sweeps 180 degrees counter-clockwise, which fills the left half of
        // the circle.
        p.drawPie(QRectF(m.x() - 2.8 * u, m.y() - 2.8 * u, 5.6 * u, 5.6 * u), 90 * 16, 180 * 16);
    } else if (is({"huidu"})) {
        // Four bars 1.5u wide fill the span from 2u to 8u with greys 60, 120, 180 and 240; a fifth
        // would leave the frame and pass 255.
        for (int i = 0; i < 4; ++i)
            p.fillRect(QRectF(r.left() + (2 + 1.5 * i) * u, m.y() - 2 * u, 1.5 * u, 4 * u), QColor(60 + 60 * i, 60 + 60 * i, 60 + 60 * i));
        // The outline comes after the bars, which would otherwise paint over its inner half.
        p.drawRect(QRectF(r.left() + 2 * u, m.y() - 2 * u, 6 * u, 4 * u));
    } else if (is({"scolor"})) {
        // Black takes 2u to 5u and white 5u to 8u, so the halves meet in the centre under the
        // outline drawn last.
        p.fillRect(QRectF(r.left() + 2 * u, m.y() - 2 * u, 3 * u, 4 * u), Qt::black);
        p.fillRect(QRectF(m.x(), m.y() - 2 * u, 3 * u, 4 * u), Qt::white);
        p.drawRect(QRectF(r.left() + 2 * u, m.y() - 2 * u, 6 * u, 4 * u));
    } else if (is({"player_pause"})) {
        p.setBrush(c);
        p.drawRect(QRectF(m.x() - 2 * u, m.y() - 2.5 * u, 1.3 * u, 5 * u));
        p.drawRect(QRectF(m.x() + 0.7 * u, m.y() - 2.5 * u, 1.3 * u, 5 * u));
    } else if (is({"palyer_play", "triangle", "startscreen", "videobtn", "video"})) {
        // Solid symbols need the brush set here, as Glyph starts without one. The spelling
        // palyer_play has to stay the same as the key Button hands over.
        p.setBrush(c);
        QPolygonF t;
        t << QPointF(m.x() - 1.8 * u, m.y() - 2.6 * u) << QPointF(m.x() + 2.6 * u, m.y()) << QPointF(m.x() - 1.8 * u, m.y() + 2.6 * u);
        p.drawPolygon(t);
    } else if (is({"property", "set", "config"})) {
        // Three sliders at heights 3u, 5u and 7u, with the knobs stepping right: 3.5u, 5.1u, 6.7u.
        for (int i = 0; i < 3; ++i) {
            const qreal y = r.top() + (3 + 2 * i) * u;
            p.drawLine(QPointF(r.left() + 2.2 * u, y), QPointF(r.right() - 2.2 * u, y));
            p.setBrush(c);
            p.drawEllipse(QPointF(r.left() + (3.5 + 1.6 * i) * u, y), 0.7 * u, 0.7 * u);
            p.setBrush(Qt::NoBrush);
        }
    } else if (is({"resolution", "highefinition", "highspeed"})) {
        // The plain grid is the resolution glyph; the two quality modes add a sign. Equal offsets
        // on all four sides move the label rectangle without resizing it, so the sign is centred
        // at 8u, 8u, in the lower right.
        Panes(p, r, 3, 3);
        if (key != QLatin1String("resolution"))
            Label(p, r.adjusted(3 * u, 3 * u, 3 * u, 3 * u), key == QLatin1String("highspeed") ? QStringLiteral("-") : QStringLiteral("+"), 0.4);
    } else if (is({"hdmode"})) Label(p, r, QStringLiteral("HD"));
    else if (is({"hsmode"})) Label(p, r, QStringLiteral("HS"));
    else if (is({"picmode", "picvideo", "pictext", "picvideotext"})) {
        p.drawRect(r.adjusted(2 * u, 2.6 * u, -2 * u, -2.6 * u));
        // picmode and picvideo share the last case, the bare play mark.
        Label(p, r, key == QLatin1String("pictext") ? QStringLiteral("T") : key == QLatin1String("picvideotext") ? QStringLiteral("▶T") : QStringLiteral("▶"), 0.28);
    } else if (is({"move"})) {
        Arrow(p, m, m + QPointF(0, -3 * u), u);
        Arrow(p, m, m + QPointF(0, 3 * u), u);
        Arrow(p, m, m + QPointF(-3 * u, 0), u);
        Arrow(p, m, m + QPointF(3 * u, 0), u);
    } else if (is({"pen1", "pen2", "pen3"})) {
        p.drawLine(QPointF(r.left() + 2.5 * u, r.bottom() - 2.5 * u), QPointF(r.right() - 2.5 * u, r.top() + 2.5 * u));
        // The last character of the key is the pen's number, placed in the lower right 6u square.
        Label(p, r.adjusted(4 * u, 4 * u, 0, 0), key.right(1), 0.3);
    } else if (is({"laser"})) {
        p.drawLine(QPointF(r.left() + 2.5 * u, r.bottom() - 2.5 * u), QPointF(m.x() + u, m.y() - u));
        p.setBrush(QColor(255, 80, 80));
        p.drawEllipse(QPointF(m.x() + 1.6 * u, m.y() - 1.6 * u), 1.2 * u, 1.2 * u);
    } else if (is({"eraser", "erasercursor"})) {
        // Translating before rotating turns the shape about the glyph's centre, so the shapes
        // below use coordinates around 0, 0.
        QTransform t;
        t.translate(m.x(), m.y());
        t.rotate(-35);
        p.save();
        // true multiplies the turn onto the painter's present transform instead of replacing it;
        // save and restore keep it from reaching later drawing.
        p.setTransform(t, true);
        p.drawRoundedRect(QRectF(-3 * u, -1.5 * u, 6 * u, 3 * u), u * 0.5, u * 0.5);
        p.drawLine(QPointF(-0.5 * u, -1.5 * u), QPointF(-0.5 * u, 1.5 * u));
        p.restore();
    } else if (is({"shape", "ellipse"})) p.drawEllipse(r.adjusted(2.2 * u, 3 * u, -2.2 * u, -3 * u));
    else if (is({"rectangle"})) p.drawRect(r.adjusted(2.4 * u, 3 * u, -2.4 * u, -3 * u));
    else if (is({"trangle"}) || key == QLatin1String("triangle")) {
        QPolygonF t;
        t << QPointF(m.x(), r.top() + 2.4 * u) << QPointF(r.right() - 2.4 * u, r.bottom() - 2.8 * u) << QPointF(r.left() + 2.4 * u, r.bottom() - 2.8 * u);
        p.drawPolygon(t);
    } else if (is({"star"})) Star(p, r);
    else if (is({"highlight"})) {
        // A fixed yellow that ignores the colour passed in.
        p.fillRect(r.adjusted(2 * u, 3.5 * u, -2 * u, -3.5 * u), QColor(255, 230, 60, 200));
    } else if (is({"opacity"})) {
        p.drawEllipse(m, 2.8 * u, 2.8 * u);
        // The second disc repeats the outline with a see-through fill, alpha 110 of 255, so the
        // plate shows through.
        p.setBrush(QColor(c.red(), c.green(), c.blue(), 110));
        p.drawEllipse(m, 2.8 * u, 2.8 * u);
    } else if (is({"linetype", "linedash"})) {
        QPen pen = p.pen();
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + 2 * u, m.y()), QPointF(r.right() - 2 * u, m.y()));
    } else if (is({"linestrait"})) p.drawLine(QPointF(r.left() + 2 * u, m.y()), QPointF(r.right() - 2 * u, m.y()));
    else if (is({"linearrow"})) Arrow(p, QPointF(r.left() + 2 * u, m.y()), QPointF(r.right() - 2 * u, m.y()), u * 1.2);
    else if (is({"linewave", "linecurve"})) {
        QPainterPath w;
        w.moveTo(r.left() + 2 * u, m.y());
        // One control point lies 3u above the line and the other 3u below, which bends the stroke
        // into an S.
        w.cubicTo(QPointF(r.left() + 4 * u, m.y() - 3 * u), QPointF(r.left() + 6 * u, m.y() + 3 * u), QPointF(r.right() - 2 * u, m.y()));
        p.drawPath(w);
    } else if (is({"linewidth"})) {
        for (int i = 0; i < 3; ++i) {
            // The strokes thicken downwards, 0.6u, 1.2u and 1.8u: 2.4, 4.8 and 7.2 pixels at 40.
            // With rows 2u apart they do not touch.
            p.setPen(GlyphPen(c, 0.6 * u * (i + 1)));
            p.drawLine(QPointF(r.left() + 2.2 * u, r.top() + (3 + 2 * i) * u), QPointF(r.right() - 2.2 * u, r.top() + (3 + 2 * i) * u));
        }
    } else if (is({"curtain"})) {
        p.drawRect(r.adjusted(2 * u, 2 * u, -2 * u, -2 * u));
        p.setBrush(c);
        // Fills the upper 3u of a 6u frame, so the curtain looks half drawn.
        p.drawRect(QRectF(r.left() + 2 * u, r.top() + 2 * u, 6 * u, 3 * u));
    } else if (is({"delete", "close", "closescreen", "logobtn"})) {
        // The cross of logobtn is smaller because it sits in a ring: its arms reach about 2.26u
        // from the centre, inside the radius of 2.8u.
        const qreal k = key == QLatin1String("logobtn") ? 1.6 * u : 2.4 * u;
        p.drawLine(m + QPointF(-k, -k), m + QPointF(k, k));
        p.drawLine(m + QPointF(k, -k), m + QPointF(-k, k));
        if (key == QLatin1String("logobtn"))
            p.drawEllipse(m, 2.8 * u, 2.8 * u);
    } else if (is({"record"})) {
        // Red in every state; the glyph colour shows in the outline only.
        p.setBrush(QColor(230, 60, 60));
        p.drawEllipse(m, 2.4 * u, 2.4 * u);
    } else if (is({"recoding"})) {
        p.setBrush(QColor(230, 60, 60));
        p.drawRect(QRectF(m.x() - 2 * u, m.y() - 2 * u, 4 * u, 4 * u));
    } else if (is({"clock"})) {
        // Draws a box with an arch over it, the form of a padlock rather than a clock face. The
        // arch ends 0.2u above the box, a gap the pen's width closes.
        p.drawRect(QRectF(m.x() - 2.4 * u, m.y() - 0.4 * u, 4.8 * u, 3.4 * u));
        p.drawArc(QRectF(m.x() - 1.6 * u, m.y() - 3.2 * u, 3.2 * u, 5.2 * u), 0, 180 * 16);
    } else if (is({"importfiles", "dir", "docbtn"})) {
        // A folder outline whose first three points form the tab; importfiles adds an arrow
        // pointing down into it.
        QPolygonF f;
        f << QPointF(r.left() + 2 * u, r.top() + 3 * u) << QPointF(r.left() + 4 * u, r.top() + 3 * u) << QPointF(r.left() + 4.8 * u, r.top() + 3.8 * u)
          << QPointF(r.right() - 2 * u, r.top() + 3.8 * u) << QPointF(r.right() - 2 * u, r.bottom() - 2.8 * u) << QPointF(r.left() + 2 * u, r.bottom() - 2.8 * u);
        p.drawPolygon(f);
        if (key == QLatin1String("importfiles"))
            Arrow(p, QPointF(m.x(), m.y() - 1.2 * u), QPointF(m.x(), m.y() + 1.8 * u), u);
    } else if (is({"1image", "onearel"})) Panes(p, r, 1, 1);
    else if (is({"2himages", "twoarel"})) Panes(p, r, 2, 1);
    else if (is({"2vimages"})) Panes(p, r, 1, 2);
    else if (is({"4images"})) Panes(p, r, 2, 2);
    else if (is({"threearel"})) Panes(p, r, 3, 1);
    else if (is({"splitdefined"})) { Panes(p, r, 2, 2); Label(p, r.adjusted(3 * u, 3 * u, 3 * u, 3 * u), QStringLiteral("n"), 0.3); }
    else if (is({"presentbtn"})) Panes(p, r, 2, 1);
    else if (is({"morebtn", "menuadd"})) {
        // Three dots side by side, centred on the middle one.
        p.setBrush(c);
        for (int i = -1; i <= 1; ++i)
            p.drawEllipse(m + QPointF(i * 1.6 * u, 0), 0.55 * u, 0.55 * u);
    } else if (is({"desktopbtn"})) {
        p.drawRect(QRectF(m.x() - 2.6 * u, m.y() - 2 * u, 5.2 * u, 3.4 * u));
        p.drawLine(QPointF(m.x() - 1.4 * u, m.y() + 2.4 * u), QPointF(m.x() + 1.4 * u, m.y() + 2.4 * u));
    } else if (is({"camera"})) Camera(p, r);
    else if (is({"split"})) {
        // A grid of three by two with a dashed line across it from lower left to upper right.
        Panes(p, r, 3, 2);
        QPen pen = p.pen();
        pen.setStyle(Qt::DashLine);
        p.setPen(pen);
        p.drawLine(QPointF(r.left() + 1.2 * u, r.bottom() - 1.4 * u), QPointF(r.right() - 1.2 * u, r.top() + 1.4 * u));
    } else if (is({"relayout"})) {
        // Three boxes 2u high, placed every 2.3u, leave gaps of 0.3u; the arrow runs down to the
        // left of them.
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(m.x() - 1.4 * u, r.top() + (1.6 + 2.3 * i) * u, 2.8 * u, 2 * u));
        Arrow(p, QPointF(r.left() + 1.6 * u, r.top() + 2.6 * u), QPointF(r.left() + 1.6 * u, r.bottom() - 2.6 * u), u);
    } else if (is({"thresh"})) {
        p.drawEllipse(m, 3 * u, 3 * u);
        p.setBrush(c);
        p.drawPie(QRectF(m.x() - 3 * u, m.y() - 3 * u, 6 * u, 6 * u), 90 * 16, 180 * 16);
    } else if (is({"delback"})) {
        p.drawRect(r.adjusted(2 * u, 2.4 * u, -2 * u, -2.4 * u));
        p.drawLine(QPointF(r.left() + 2 * u, r.bottom() - 2.4 * u), QPointF(r.right() - 2 * u, r.top() + 2.4 * u));
        p.drawLine(QPointF(r.left() + 2 * u, r.top() + 2.4 * u), QPointF(r.right() - 2 * u, r.bottom() - 2.4 * u));
    } else if (is({"emboss"})) {
        QPolygonF hill;
        hill << QPointF(r.left() + 1.6 * u, r.bottom() - 2.6 * u) << QPointF(r.left() + 4 * u, r.top() + 3 * u)
             << QPointF(r.left() + 5.6 * u, m.y()) << QPointF(r.left() + 6.8 * u, r.top() + 4 * u)
             << QPointF(r.right() - 1.6 * u, r.bottom() - 2.6 * u);
        // A polyline stays open and unfilled, so the base line is drawn by itself.
        p.drawPolyline(hill);
        p.drawLine(QPointF(r.left() + 1.6 * u, r.bottom() - 2.6 * u), QPointF(r.right() - 1.6 * u, r.bottom() - 2.6 * u));
    } else if (is({"denoising"})) {
        p.setBrush(c);
        const QPointF dots[] = {{3, 3}, {6.5, 2.6}, {4.6, 5.2}, {7.2, 6.4}, {2.8, 7}, {5.6, 7.6}};
        // The dots are listed in units of u, so scaling by u and adding the corner puts them in
        // place at any size.
        for (const QPointF &d : dots)
            p.drawEllipse(r.topLeft() + d * u, 0.45 * u, 0.45 * u);
        p.setBrush(Qt::NoBrush);
        p.drawLine(QPointF(r.left() + 1.6 * u, m.y()), QPointF(r.right() - 1.6 * u, m.y()));
    } else if (is({"sharpen"})) {
        QPolygonF t;
        t << QPointF(m.x(), r.top() + 1.8 * u) << QPointF(r.right() - 2.4 * u, r.bottom() - 2.2 * u)
          << QPointF(r.left() + 2.4 * u, r.bottom() - 2.2 * u);
        p.drawPolygon(t);
        p.drawLine(QPointF(m.x(), r.top() + 1.8 * u), QPointF(m.x(), r.bottom() - 2.2 * u));
    } else if (is({"softern"})) {
        p.setPen(Qt::NoPen);
        // Paints from the largest disc inwards, with radii 3.3u, 2.2u and 1.1u and alphas 70, 140
        // and 210. The overlaps add up, so the spot is densest in the middle and fades outwards.
        for (int i = 3; i >= 1; --i) {
            p.setBrush(QColor(c.red(), c.green(), c.blue(), 70 * (4 - i)));
            p.drawEllipse(m, i * 1.1 * u, i * 1.1 * u);
        }
    } else if (is({"save2"})) {
        p.drawRoundedRect(r.adjusted(2 * u, 2 * u, -2 * u, -2 * u), u * 0.6, u * 0.6);
        p.drawRect(QRectF(r.left() + 3.4 * u, r.top() + 2 * u, 3.2 * u, 2 * u));
        p.drawRect(QRectF(r.left() + 3 * u, m.y() + 0.6 * u, 4 * u, 2.4 * u));
    } else if (is({"stepback", "stepforward"})) {
        // A hooked arrow: back along the top, the hook down to the right (mirrored forward).
        const qreal k = key == QLatin1String("stepback") ? 1 : -1;
        QPainterPath hook;
        hook.moveTo(m.x() - k * 2.8 * u, m.y() - 1.2 * u);
        hook.lineTo(m.x() + k * 1.0 * u, m.y() - 1.2 * u);
        // The half circle goes from the top of its box to the bottom, clockwise for k = 1 and the
        // other way for -1. The box spans -1.0u to 2.4u from the centre, or mirrored -2.4u to
        // 1.0u, so both k and the box must change together.
        hook.arcTo(QRectF(m.x() + (k > 0 ? -1.0 : -2.4) * u - (k > 0 ? 0 : 0), m.y() - 1.2 * u, 3.4 * u, 3.6 * u),
                   k > 0 ? 90 : 90, k > 0 ? -180 : 180);
        hook.lineTo(m.x() - k * 0.6 * u, m.y() + 2.4 * u);
        p.drawPath(hook);
        // Both barbs start at the tip, where the hook's path began.
        p.drawLine(QPointF(m.x() - k * 2.8 * u, m.y() - 1.2 * u), QPointF(m.x() - k * 1.6 * u, m.y() - 2.4 * u));
        p.drawLine(QPointF(m.x() - k * 2.8 * u, m.y() - 1.2 * u), QPointF(m.x() - k * 1.6 * u, m.y()));
    } else if (is({"prev", "next"})) {
        // k mirrors the chevron: its tip is at 1.1u on the right for next and on the left for
        // prev.
        const qreal k = key == QLatin1String("prev") ? -1 : 1;
        p.drawEllipse(m, 4 * u, 4 * u);
        // A heavier pen for the chevron than for the ring: at 96 pixels about 8.6 against 5.3.
        p.setPen(GlyphPen(c, u * 0.9));
        p.drawLine(m + QPointF(-k * 0.9 * u, -2 * u), m + QPointF(k * 1.1 * u, 0));
        p.drawLine(m + QPointF(k * 1.1 * u, 0), m + QPointF(-k * 0.9 * u, 2 * u));
    } else Label(p, r, key.left(2).toUpper());
}

// Paints the background for Hover and Down and nothing for the other two states. It leaves its own
// pen and brush on the painter, which does no harm before Glyph, as that sets both again.
void Plate(QPainter &p, QRectF r, Variant v)
{
    if (v == Variant::Hover || v == Variant::Down) {
        p.setPen(Qt::NoPen);
        p.setBrush(v == Variant::Hover ? kHover : kDown);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), r.width() / 6, r.height() / 6);
    }
}

std::function<void(QPainter &, QRectF)> Button(const QString &stem)
{
    // The stem is copied into the closure, since drawing happens after the caller's strings are
    // gone.
    return [stem](QPainter &p, QRectF r) {
        const Variant v = VariantOf(stem);
        Plate(p, r, v);
        QString key = BaseKey(stem);
        // Fixes the key for these two names whatever follows the underscore, so a state suffix
        // cannot change the symbol.
        if (stem.startsWith(QLatin1String("Player_")) || stem.startsWith(QLatin1String("Palyer_")))
            key = stem.startsWith(QLatin1String("Player_")) ? QStringLiteral("player_pause") : QStringLiteral("palyer_play");
        if (stem == QLatin1String("Camera_over") || stem == QLatin1String("Camera_down")) {
            // generic plates drawn under several buttons: no glyph
            return;
        }
        // Glyphs need a square, so the shorter side is used and centred: a 46 x 75 button draws
        // its glyph in the 46 pixel square from y 14.5 to 60.5, while the plate fills the whole
        // button.
        const QRectF square(r.center().x() - qMin(r.width(), r.height()) / 2, r.center().y() - qMin(r.width(), r.height()) / 2,
                            qMin(r.width(), r.height()), qMin(r.width(), r.height()));
        Glyph(p, square, key, v == Variant::Disabled ? kGlyphDisabled : kGlyph);
    };
}

// Frame pieces: the skin colour with a light outer edge on the sides named.
std::function<void(QPainter &, QRectF)> Frame(bool left, bool top, bool right, bool bottom)
{
    // Copies the four flags, so one function serves corners, edges and, by the flags alone, any
    // side.
    return [=](QPainter &p, QRectF r) {
        QPainterPath path;
        // Taken from the width and used for both axes, so corner pieces have to be square.
        const qreal rad = r.width();
        // One upright side together with one level side makes a corner; anything else is drawn as
        // a straight piece.
        if ((left || right) && (top || bottom)) {
            // A corner: a quarter of a rounded rectangle.
            // Inset by a pixel so its outline meets the edges' outer line.
            QRectF big(left ? r.left() + 1 : r.left() - rad, top ? r.top() + 1 : r.top() - rad, 2 * rad - 1,
                       2 * rad - 1);
            if (!left)
                big.setRight(r.right() - 1);
            if (!top)
                big.setBottom(r.bottom() - 1);
            // The rectangle is nearly twice the piece, so one rounded corner lies inside it. For a
            // 15 pixel top-left piece it runs from 1 to 30 with a radius of 9, and for a
            // bottom-right one from -15 to 14.
            path.addRoundedRect(big, rad * 0.6, rad * 0.6);
            p.setClipRect(r);
        } else {
            path.addRect(r);
        }
        // Filling and outlining are separate steps because a straight piece gets its line on the
        // named sides alone; stroking the whole shape would draw seams between neighbouring
        // pieces.
        p.setPen(Qt::NoPen);
        p.setBrush(kSkin);
        p.drawPath(path);
        p.setPen(QPen(kSkinEdge, 2));
        p.setBrush(Qt::NoBrush);
        if ((left || right) && (top || bottom)) {
            p.drawPath(path);
        } else {
            if (left) p.drawLine(QPointF(r.left() + 1, r.top()), QPointF(r.left() + 1, r.bottom()));
            if (right) p.drawLine(QPointF(r.right() - 1, r.top()), QPointF(r.right() - 1, r.bottom()));
            if (top) p.drawLine(QPointF(r.left(), r.top() + 1), QPointF(r.right(), r.top() + 1));
            if (bottom) p.drawLine(QPointF(r.left(), r.bottom() - 1), QPointF(r.right(), r.bottom() - 1));
        }
    };
}

// Has no edge, so the middle piece meets its neighbours without a visible line.
void Fill(QPainter &p, QRectF r) { p.fillRect(r, kSkin); }

// Draws a bar across the full width; thick is its share of the height. At 25 pixels and 0.5 it is
// 12.5 high, and a corner radius of half that rounds its ends.
std::function<void(QPainter &, QRectF)> Track(QColor colour, qreal thick)
{
    return [=](QPainter &p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        const qreal h = r.height() * thick;
        p.drawRoundedRect(QRectF(r.left(), r.center().y() - h / 2, r.width(), h), h / 2, h / 2);
    };
}

// Draws a disc with a white ring. At 70 pixels the inset of 7 leaves room for the 5 pixel ring,
// half of which lies outside the ellipse.
std::function<void(QPainter &, QRectF)> Knob(QColor fill)
{
    return [=](QPainter &p, QRectF r) {
        p.setPen(QPen(QColor(255, 255, 255), r.width() / 14));
        p.setBrush(fill);
        p.drawEllipse(r.adjusted(r.width() / 10, r.height() / 10, -r.width() / 10, -r.height() / 10));
    };
}

// Draws a rounded plate without a glyph. An edge colour with alpha 0, the default, means no
// outline at all.
std::function<void(QPainter &, QRectF)> Plain(QColor fill, QColor edge = Qt::transparent)
{
    return [=](QPainter &p, QRectF r) {
        p.setPen(edge.alpha() ? QPen(edge, 2) : QPen(Qt::NoPen));
        p.setBrush(fill);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), qMin(r.width(), r.height()) / 6, qMin(r.width(), r.height()) / 6);
    };
}

// Draws a small tab with a chevron. vertical describes the tab's own shape: the upright one points
// right or left, the lying one down or up.
std::function<void(QPainter &, QRectF)> Handle(bool vertical, bool pointsOut)
{
    return [=](QPainter &p, QRectF r) {
        p.setPen(QPen(kSkinEdge, 1.5));
        p.setBrush(kSkin);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 5, 5);
        p.setPen(GlyphPen(kGlyph, 2));
        const QPointF m = r.center();
        const qreal k = qMin(r.width(), r.height()) * 0.25;
        if (!vertical) {
            // Its sign flips the chevron. On a 60 x 20 tab k is 5, so with pointsOut the middle
            // point lies 2.5 below the centre and the ends 2.5 above.
            const qreal d = pointsOut ? k : -k; // down or up
            p.drawLine(m + QPointF(-k, -d / 2), m + QPointF(0, d / 2));
            p.drawLine(m + QPointF(0, d / 2), m + QPointF(k, -d / 2));
        } else {
            const qreal d = pointsOut ? k : -k; // right or left
            p.drawLine(m + QPointF(-d / 2, -k), m + QPointF(d / 2, 0));
            p.drawLine(m + QPointF(d / 2, 0), m + QPointF(-d / 2, k));
        }
    };
}

// Draws the disc, a hub ring and the spokes that divide the rest into six sectors, which with the
// hub gives places for seven buttons.
void Wheel(QPainter &p, QRectF r)
{
    p.setPen(QPen(kSkinEdge, 3));
    p.setBrush(kSkin);
    p.drawEllipse(r.adjusted(2, 2, -2, -2));
    p.setPen(QPen(QColor(92, 128, 168, 160), 1.5));
    p.drawEllipse(r.center(), r.width() * 0.2, r.width() * 0.2);
    for (int a = 30; a < 360; a += 60) {
        const qreal rad = qDegreesToRadians(qreal(a));
        // The spokes run from just outside the hub to just inside the rim: at 155 pixels from 32.6
        // to 74.4, between radii of 31 and 75.5.
        p.drawLine(r.center() + QPointF(qCos(rad), qSin(rad)) * r.width() * 0.21,
                   r.center() + QPointF(qCos(rad), qSin(rad)) * r.width() * 0.48);
    }
}

// Lists what to draw without painting anything. Order matters when a folder and name come up
// twice: main draws the first entry and skips later ones.
std::vector<Picture> AllPictures()
{
    std::vector<Picture> pics;
    auto img = [&](const QString &name, int w, int h, std::function<void(QPainter &, QRectF)> draw) {
        pics.push_back({QStringLiteral("image"), name, w, h, std::move(draw)});
    };
    // The stem serves as file name and as drawing instruction, so renaming a picture can change
    // its look.
    auto btn = [&](const QString &stem, int w = 40, int h = 40) { img(stem + QStringLiteral(".png"), w, h, Button(stem)); };
    // Adds the plain stem and one picture per suffix: DnBar_zoomin with Dn and Ov gives three
    // files. An empty list gives the plain one alone.
    auto family = [&](const QString &stem, std::initializer_list<const char *> suffixes, int w = 40, int h = 40) {
        btn(stem, w, h);
        for (const char *s : suffixes)
            btn(stem + QLatin1String(s), w, h);
    };

    // Skin frames: nine-slice pieces 15 x 15, the middle 50 x 50.
    img(QStringLiteral("bar_Topleft.png"), 15, 15, Frame(true, true, false, false));
    // The flags are in the order left, top, right, bottom, so a right upper corner sets the middle
    // two.
    img(QStringLiteral("barRt_rightUp.png"), 15, 15, Frame(false, true, true, false));
    img(QStringLiteral("barRt_Up.png"), 15, 15, Frame(false, true, false, false));
    img(QStringLiteral("barDn_Left.png"), 15, 15, Frame(true, false, false, false));
    img(QStringLiteral("bar_Right.png"), 15, 15, Frame(false, false, true, false));
    img(QStringLiteral("bar_Down.png"), 15, 15, Frame(false, false, false, true));
    img(QStringLiteral("bar_DownLeft.png"), 15, 15, Frame(true, false, false, true));
    img(QStringLiteral("barRt_RightDn.png"), 15, 15, Frame(false, false, true, true));
    img(QStringLiteral("barDn_leftUp.png"), 15, 15, Frame(true, true, false, false));
    img(QStringLiteral("barDn_LeftDn.png"), 15, 15, Frame(true, false, false, true));
    img(QStringLiteral("barDn_Up.png"), 15, 15, Frame(false, true, false, false));
    img(QStringLiteral("barDn_rightUp.png"), 15, 15, Frame(false, true, true, false));
    img(QStringLiteral("barDn_RightDn.png"), 15, 15, Frame(false, false, true, true));
    img(QStringLiteral("barRt_leftUp.png"), 15, 15, Frame(true, true, false, false));
    img(QStringLiteral("barRt_LeftDn.png"), 15, 15, Frame(true, false, false, true));
    img(QStringLiteral("barRt_Left.png"), 15, 15, Frame(true, false, false, false));
    img(QStringLiteral("bar_Mid.png"), 50, 50, Fill);
    img(QStringLiteral("toolbarframe.png"), 2, 30, [](QPainter &p, QRectF r) { p.fillRect(r, QColor(120, 150, 185, 200)); });
    img(QStringLiteral("barDn_UpOutMax.png"), 60, 20, Handle(false, true));
    img(QStringLiteral("barDn_UpOutMin.png"), 60, 20, Handle(false, false));
    img(QStringLiteral("barRt_LeftOutMax.png"), 20, 60, Handle(true, true));
    img(QStringLiteral("barRt_LeftOutMin.png"), 20, 60, Handle(true, false));

    // Sliders.
    img(QStringLiteral("SliderAll.png"), 440, 25, Track(QColor(90, 100, 115), 0.5));
    img(QStringLiteral("SliderIn.png"), 440, 25, Track(QColor(61, 165, 224), 0.5));
    img(QStringLiteral("SliderInDefaut.png"), 476, 21, Track(QColor(140, 150, 160), 0.55));
    img(QStringLiteral("SliderDefaut.png"), 70, 70, Knob(QColor(150, 155, 160)));
    img(QStringLiteral("Slider.png"), 70, 70, Knob(QColor(61, 165, 224)));

    // Generic button plates.
    img(QStringLiteral("mouseNotOver.png"), 40, 40, Plain(QColor(70, 90, 115, 200), QColor(120, 150, 185)));
    img(QStringLiteral("mouseOver1.png"), 40, 40, Plain(QColor(61, 165, 224, 220), QColor(160, 210, 240)));
    img(QStringLiteral("mouseOver.png"), 40, 40, Plain(kHover));
    img(QStringLiteral("mouseDown.png"), 40, 40, Plain(kDown));
    // Drawn as bare plates through Plain; Button would add a glyph or leave the picture empty.
    img(QStringLiteral("Camera_over.png"), 40, 40, Plain(kHover));
    img(QStringLiteral("Camera_down.png"), 40, 40, Plain(kDown));

    // Bottom toolbar and its pop-ups.
    family(QStringLiteral("DnBar_colorSet"), {});
    family(QStringLiteral("DnBar_truecolor"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_ocolor"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_huidu"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_scolor"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_move"), {"Dn", "Ov"});
    // From here on some families include Default, the state with a grey glyph and no plate.
    family(QStringLiteral("DnBar_hdmode"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("DnBar_hsmode"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("DnBar_picmode"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("DnBar_property"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("DnBar_resolution"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("Player_Pause"), {"Default"});
    btn(QStringLiteral("Palyer_Play"));
    family(QStringLiteral("DnBar_zoomin"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_zoomout"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_fitwindow"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_realsize"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_left90"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_right90"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_anyangle"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_ocr"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_scan"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_rectselect"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_autocrop"), {"Dn", "Ov"});
    btn(QStringLiteral("DnBar_RecognScan"));
    // This family ends in OV, in capitals. VariantOf and BaseKey list that spelling separately;
    // without it the picture would have no plate and show the letters SC instead of the camera.
    family(QStringLiteral("DnBar_ScanMore"), {"Dn", "OV"});
    family(QStringLiteral("DnBar_picvideo"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_pictext"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_picvideotext"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_HighEfinition"), {"Dn", "Ov", "Default"});
    family(QStringLiteral("DnBar_HighSpeed"), {"Dn", "Ov", "Default"});

    // Comparison toolbar and pane toolbar.
    family(QStringLiteral("GetBmp_scan"), {"Dn", "Ov"}, 50, 50);
    family(QStringLiteral("GetBmp_dir"), {"Dn", "Over"}, 50, 50);
    family(QStringLiteral("GetBmp_video"), {"Dn", "Ov"}, 50, 50);
    family(QStringLiteral("Comp_delete"), {"Dn", "Ov"});
    family(QStringLiteral("Comp_1image"), {"Dn", "Over"});
    family(QStringLiteral("Comp_2himages"), {"Dn", "Ov"});
    family(QStringLiteral("Comp_4images"), {"Dn", "Ov"});
    family(QStringLiteral("DnBar_splitdefined"), {"Dn", "Ov"});
    family(QStringLiteral("Comp_importfiles"), {"Dn", "Ov"});
    family(QStringLiteral("Comp_Scan"), {"Dn", "Ov"});
    family(QStringLiteral("clock"), {"Dn", "Ov"});

    // Small dialogs and the assistant camera window.
    btn(QStringLiteral("closescreenpre"), 20, 20);
    // The static folder has the same two names at 26 x 28. Both sizes are kept, because main tells
    // duplicates apart by the path with its folder.
    btn(QStringLiteral("closescreenon"), 20, 20);
    btn(QStringLiteral("Bar_Record"));
    // Of these three the plain one shows a red dot, this one a red square on the pressed plate,
    // and the db one the dot on the hover plate.
    btn(QStringLiteral("bar_Recoding"));
    btn(QStringLiteral("Bar_Recorddb"));
    family(QStringLiteral("Bar_set"), {"Dn"});
    img(QStringLiteral("VideoPropertyDlg.png"), 260, 310, [](QPainter &p, QRectF r) {
        p.setPen(QPen(kSkinEdge, 2));
        p.setBrush(kSkin);
        p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 10, 10);
    });

    // Navigation wheel: 155 x 155 with its seven buttons.
    img(QStringLiteral("mainnav.png"), 155, 155, Wheel);
    const struct { const char *stem; int w, h; } wheel[] = {
        {"logobtn", 64, 64}, {"videobtn", 64, 60}, {"presentbtn", 64, 60}, {"snapbtn", 46, 75},
        {"morebtn", 64, 60}, {"desktopbtn", 64, 60}, {"docbtn", 46, 75}};
    for (const auto &b : wheel)
        family(QStringLiteral("mainnav_") + QLatin1String(b.stem), {"press", "hover"}, b.w, b.h);

    // Annotation palette, its pop-ups and the shape choices.
    for (const char *stem : {"select", "pen1", "pen2", "pen3", "laser", "eraser", "shape", "text", "color", "opacity",
                             "linetype", "linewidth", "curtain", "delete", "undo", "redo"})
        family(QStringLiteral("RBar_") + QLatin1String(stem), {"Dn", "Ov"}, 38, 38);
    for (const char *stem : {"ellipse", "rectangle", "triangle", "star", "highlight", "linearrow", "linestrait",
                             "linedash", "linewave", "linecurve"})
        family(QStringLiteral("RBar_") + QLatin1String(stem), {"Dn", "Ov"});
    img(QStringLiteral("RBar_menuadd.png"), 10, 10, [](QPainter &p, QRectF r) {
        p.setPen(Qt::NoPen);
        p.setBrush(kGlyph);
        QPolygonF t;
        // Three corners of the picture fill its lower right half, a small mark for a corner.
        t << r.topRight() << r.bottomRight() << r.bottomLeft();
        p.drawPolygon(t);
    });
    img(QStringLiteral("LineStyleDlg.png"), 180, 180, [](QPainter &p, QRectF r) {
        // Rows top down: arrow, straight, dashed, wave, free curve (the pop-up's row order).
        for (int i = 0; i < 5; ++i) {
            p.setPen(QPen(kGlyph, 2, i == 2 ? Qt::DashLine : Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            // Five rows of 36 pixels fill the height of 180; the lines run through their middles
            // at 18, 54, 90, 126 and 162.
            const qreal y = r.top() + 18 + 36 * i;
            if (i == 0) {
                Arrow(p, QPointF(45, y), QPointF(165, y), 6);
            } else if (i == 3) {
                QPainterPath wave(QPointF(45, y));
                // One wave takes 30 pixels, so the 120 pixels hold four whole ones, and the curve
                // is back on the row's middle at both ends.
                for (qreal x = 46; x <= 165; x += 1)
                    wave.lineTo(x, y - 5 * qSin((x - 45) * M_PI / 15));
                p.drawPath(wave);
            } else if (i == 4) {
                QPainterPath curve(QPointF(45, y + 4));
                curve.cubicTo(QPointF(85, y - 22), QPointF(125, y + 22), QPointF(165, y - 4));
                p.drawPath(curve);
            } else {
                p.drawLine(QPointF(45, y), QPointF(165, y));
            }
        }
    });
    img(QStringLiteral("LineWidthDlg.png"), 180, 180, [](QPainter &p, QRectF r) {
        const int widths[] = {1, 3, 5, 10, 20};
        for (int i = 0; i < 5; ++i) {
            // The last width is drawn at 16 rather than 20; the others are shown as listed.
            p.setPen(QPen(kGlyph, qMin(widths[i], 16), Qt::SolidLine, Qt::RoundCap));
            const qreal y = r.top() + 18 + 36 * i;
            p.drawLine(QPointF(50, y), QPointF(160, y));
        }
    });
    // As high as one row of the two pop-up pictures above, 36 of 180 pixels.
    img(QStringLiteral("lineMouseOver.png"), 180, 36, Plain(kHover));
    img(QStringLiteral("LineMouseDown.png"), 180, 36, Plain(kDown));
    img(QStringLiteral("SelectedSign.png"), 26, 24, [](QPainter &p, QRectF r) {
        p.setPen(GlyphPen(QColor(90, 220, 120), 3));
        p.drawLine(QPointF(r.left() + 4, r.center().y()), QPointF(r.left() + 10, r.bottom() - 5));
        p.drawLine(QPointF(r.left() + 10, r.bottom() - 5), QPointF(r.right() - 3, r.top() + 4));
    });

    // Pictures under the static folder.
    auto stat = [&](const QString &name, int w, int h, std::function<void(QPainter &, QRectF)> draw) {
        // Differs from img in the folder alone, so equal names can exist in both.
        pics.push_back({QStringLiteral("static"), name, w, h, std::move(draw)});
    };
    stat(QStringLiteral("close.png"), 20, 20, Button(QStringLiteral("close")));
    // The screen-recording frame's buttons, at the sizes its layout gives them; their
    // transparent corners are cut out of the buttons through masks.
    struct RecPic { const char *stem; int w, h; };
    const RecPic recPics[] = {
        {"startscreenpre", 200, 200}, {"startscreenon", 200, 200}, {"triangle", 200, 200},
        {"fullscreenarelpre", 70, 28}, {"fullscreenarelon", 70, 28}, {"fullscreenarelpress", 70, 28},
        {"onearelpre", 68, 28}, {"onearelon", 68, 28}, {"twoarelpre", 68, 28}, {"twoarelon", 68, 28},
        {"threearelpre", 68, 28}, {"threearelon", 68, 28},
        {"closescreenpre", 26, 28}, {"closescreenon", 26, 28}};
    for (const RecPic &r : recPics) {
        // Turned into a string here and captured by value, as the closure outlives the table it
        // came from.
        const QString stem = QLatin1String(r.stem);
        stat(stem + QStringLiteral(".png"), r.w, r.h, [stem](QPainter &p, QRectF rect) {
            // The preset and cancel buttons sit on a plate in every state: their masks are
            // their pictures, and a bare glyph would leave holes a click falls through.
            const bool plate = !stem.startsWith(QLatin1String("startscreen")) && stem != QLatin1String("triangle");
            // Normal is the one state to fill in, because Button paints a plate for the pressed
            // ones: onearelpre gets it here, onearelon from Button.
            if (plate && VariantOf(stem) == Variant::Normal) {
                p.setPen(Qt::NoPen);
                p.setBrush(QColor(38, 52, 70, 200));
                p.drawRoundedRect(rect.adjusted(1, 1, -1, -1), rect.height() / 6, rect.height() / 6);
            }
            Button(stem)(p, rect);
        });
    }
    // The viewer's tool panel (on a translucent grey strip) and its two hands.
    for (const char *stem : {"split", "relayout", "thresh", "delback", "emboss", "denoising", "autocrop", "rotleft",
                             "rotright", "sharpen", "softern", "undo", "redo", "save2"}) {
        const QString key = QLatin1String(stem);
        stat(key + QStringLiteral(".png"), 40, 40, [key](QPainter &p, QRectF r) {
            p.setPen(QPen(kSkinEdge, 1.5));
            p.setBrush(kSkin);
            p.drawRoundedRect(r.adjusted(1, 1, -1, -1), 7, 7);
            // Undo and redo are told apart from the two turns by their own arrows.
            const QString glyph = key == QLatin1String("undo") ? QStringLiteral("stepback")
                                  : key == QLatin1String("redo") ? QStringLiteral("stepforward") : key;
            // Calls Glyph directly, so the stem is not searched for a state and no second plate
            // appears. The 40 x 40 rectangle is already the square that Glyph needs.
            Glyph(p, r, glyph, kGlyph);
        });
    }
    for (const char *stem : {"prev", "next"}) {
        const QString key = QLatin1String(stem);
        stat(key + QStringLiteral(".png"), 96, 96, [key](QPainter &p, QRectF r) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(38, 52, 70, 150));
            // The disc has a radius of 44 and the ring that Glyph draws one of 38.4, so the ring
            // stays inside it.
            p.drawEllipse(r.adjusted(4, 4, -4, -4));
            Glyph(p, r, key, kGlyph);
        });
    }
    stat(QStringLiteral("config.png"), 20, 20, Button(QStringLiteral("config")));
    stat(QStringLiteral("EraserCursor.png"), 32, 32, [](QPainter &p, QRectF r) {
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(QColor(250, 250, 250));
        p.drawRoundedRect(r.adjusted(6, 10, -6, -10), 3, 3);
        p.setBrush(QColor(230, 120, 140));
        // Covers the left 7 of the body's 20 pixels at the same height, which gives the eraser its
        // coloured end.
        p.drawRoundedRect(QRectF(r.left() + 6, r.top() + 10, 7, 12), 3, 3);
    });
    return pics;
}

// Runs a picture's closure on a fresh image of its size and returns the result; saving is left to
// main.
QImage Render(const Picture &pic)
{
    QImage image(pic.w, pic.h, QImage::Format_ARGB32_Premultiplied);
    // A new QImage holds undefined pixels, so without this the places no shape covers would
    // contain rubbish.
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    pic.draw(p, QRectF(0, 0, pic.w, pic.h));
    // The painter has to let go of the image before it is handed on.
    p.end();
    return image;
}

// A cursor file is an icon file whose type field is 2 and whose entry
// carries the hot spot.
bool WriteCursor(const QImage &image, const QString &path, int hotX, int hotY)
{
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "ico");
    // Fails when Qt's plug-in for icon files is not available, and then no file is created.
    if (!writer.write(image))
        return false;
    buffer.close();
    // The header takes 6 bytes and the first entry 16; a shorter result has no entry to patch.
    if (data.size() < 22)
        return false;
    data[2] = 2;
    data[3] = 0;
    // Both coordinates are 16-bit numbers with the low byte first, so 2 becomes the bytes 2 and 0.
    // They replace two icon fields that a cursor uses for its hot spot.
    data[10] = char(hotX & 0xff);
    data[11] = char(hotX >> 8);
    data[12] = char(hotY & 0xff);
    data[13] = char(hotY >> 8);
    QFile file(path);
    // A partly written file counts as a failure too.
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

} // namespace

int main(int argc, char **argv)
{
    // Drawing text needs a running QGuiApplication. It takes Qt's own options out of argc and
    // argv, which is why the count is checked after it: with "-platform offscreen" added the test
    // still sees two.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: artgen <resource dir>\n");
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    // Relative to the output folder, where art.qrc also lies, so the same text serves as file path
    // and as list entry.
    const QString imageRel = QStringLiteral("res/UI/resource/UI/image");
    const QString staticRel = QStringLiteral("res/img/resource/static");
    // Start clean so a renamed picture leaves no stale file behind.
    QDir(out.filePath(QStringLiteral("res"))).removeRecursively();
    if (!out.mkpath(imageRel) || !out.mkpath(staticRel)) {
        std::fprintf(stderr, "artgen: cannot create the output folders\n");
        return 1;
    }

    QStringList entries;
    std::map<QString, int> seen;
    for (const Picture &pic : AllPictures()) {
        const QString rel = (pic.folder == QLatin1String("image") ? imageRel : staticRel) + QLatin1Char('/') + pic.name;
        // The first look at a path creates a count of 0 and lets it through; later ones find 1 or
        // more. This also keeps double entries out of the list.
        if (seen[rel]++)
            continue; // a name listed twice is drawn once
        if (!Render(pic).save(out.filePath(rel), "PNG")) {
            std::fprintf(stderr, "artgen: cannot write %s\n", qPrintable(rel));
            // Stops before the list is written, so a new list never names a picture that could not
            // be saved.
            return 1;
        }
        entries << rel;
    }

    // The pen cursor: a small translucent pen tip.
    {
        QImage cur(32, 32, QImage::Format_ARGB32);
        cur.fill(Qt::transparent);
        QPainter p(&cur);
        p.setRenderHint(QPainter::Antialiasing, true);
        p.setPen(QPen(QColor(0, 0, 0, 200), 1));
        p.setBrush(QColor(255, 255, 255, 150));
        QPolygonF tip;
        // The first corner, 2, 2, is the pen's tip and has to match the hot spot passed to
        // WriteCursor.
        tip << QPointF(2, 2) << QPointF(14, 8) << QPointF(8, 14);
        p.drawPolygon(tip);
        p.drawLine(QPointF(11, 11), QPointF(28, 28));
        p.end();
        const QString rel = staticRel + QStringLiteral("/CurHalftranspasent.cur");
        if (!WriteCursor(cur, out.filePath(rel), 2, 2)) {
            std::fprintf(stderr, "artgen: cannot write the cursor\n");
            return 1;
        }
        entries << rel;
    }

    QFile qrc(out.filePath(QStringLiteral("art.qrc")));
    if (!qrc.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 1;
    QByteArray text = "<RCC>\n  <qresource prefix=\"/\">\n";
    // The paths go into the XML unescaped, so picture names must stay free of characters such as &
    // and <.
    for (const QString &rel : std::as_const(entries))
        text += "    <file>" + rel.toUtf8() + "</file>\n";
    text += "  </qresource>\n</RCC>\n";
    qrc.write(text);
    return 0;
}
