// Draws the program icon: a document camera arm over a sheet, flat colours.
// Usage: lumaro_make_icons <output folder>  → tql.png and tql.ico, 256 px.

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QImageWriter>
#include <QPainter>
#include <QPainterPath>

#include <cstdio>

namespace {

QImage drawIcon(int size)
{
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / 64.0, size / 64.0);

    // Rounded tile.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x1e, 0x6f, 0xc8));
    p.drawRoundedRect(QRectF(2, 2, 60, 60), 12, 12);

    // The sheet on the desk.
    p.setBrush(QColor(0xfa, 0xfa, 0xfa));
    QPolygonF sheet({QPointF(12, 50), QPointF(40, 50), QPointF(46, 58), QPointF(18, 58)});
    p.drawPolygon(sheet);

    // Arm and base.
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(40, 46, 14, 6), 2, 2);
    QPen arm(QColor(0x26, 0x32, 0x38), 4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arm);
    p.setBrush(Qt::NoBrush);
    QPainterPath path(QPointF(47, 47));
    path.lineTo(47, 18);
    path.lineTo(30, 12);
    p.drawPath(path);

    // Camera head with its lens.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x26, 0x32, 0x38));
    p.drawRoundedRect(QRectF(18, 8, 16, 10), 3, 3);
    p.setBrush(QColor(0xff, 0xc1, 0x07));
    p.drawEllipse(QPointF(24, 18), 3.5, 3.5);

    // Light cone onto the sheet.
    p.setBrush(QColor(255, 255, 255, 70));
    p.drawPolygon(QPolygonF({QPointF(21, 20), QPointF(27, 20), QPointF(40, 50), QPointF(12, 50)}));
    return image;
}

} // namespace

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const QDir out(QString::fromLocal8Bit(argv[1]));
    if (!QDir().mkpath(out.path()))
        return 1;
    if (!drawIcon(256).save(out.filePath(QStringLiteral("tql.png")), "PNG"))
        return 1;
    // The ICO writer takes one picture per file; 256 px serves every size.
    QImageWriter ico(out.filePath(QStringLiteral("tql.ico")), "ico");
    if (!ico.write(drawIcon(256))) {
        std::fprintf(stderr, "tql.ico: %s\n", qPrintable(ico.errorString()));
        return 1;
    }
    return 0;
}
