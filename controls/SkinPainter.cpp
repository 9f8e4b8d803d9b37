/*
 * Paints panel frames and sliders from skin pictures and gives the text colours that go with them.
 * Skin fetches pictures through CachedPixmap, so a repaint costs lookups, not decoding, while they
 * stay cached. Both slider functions only choose pictures and leave the geometry to
 * DrawSliderWith, which paints track, fill and handle in that order, each over the one before.
 */
#include "SkinPainter.h"

#include "QVirSlider.h"
#include "ResourcePixmap.h"
#include "ScreenMetrics.h"

#include <QPainter>

namespace {

QPixmap Skin(const char *name)
{
    return CachedPixmap(QStringLiteral(":res/UI/resource/UI/image/") + QLatin1String(name));
}

// A null slider still gets its empty track; fill and handle need a handle position.
void DrawSliderWith(QPainter *painter, bool withHandle, const QPixmap &handlePic, const QPixmap &fill,
                    QVirSlider *slider, QRect track, QRect handleRect)
{
    painter->drawPixmap(track, Skin("SliderAll.png"));
    if (!slider)
        return;
    const QPoint p = slider->GetHandlePos();
    // With track.left() 10, width 100 and p.x() 60 the fill is 50 wide. The bound keeps it inside
    // the track when the handle position lies beyond either end.
    const int filled = qBound(0, p.x() - track.left(), track.width());
    if (filled > 0)
        painter->drawPixmap(QRect(track.left(), track.top(), filled, track.height()), fill);
    if (!withHandle)
        return;
    const double scale = GetScaleFactor();
    // Centres the handle 4 pixels right of the reported position: at scale 1 and p.x() 60 it
    // starts at 60 + 4 - 7 = 57.
    int x = static_cast<int>((p.x() + 4) - scale * 14 / 2);
    if (x < track.left())
        x = track.left();
    if (x + handleRect.width() > track.right())
        x = track.right() - handleRect.width();
    const int side = static_cast<int>(scale * 14);
    painter->drawPixmap(QRect(x, handleRect.top(), side, side), handlePic);
}

} // namespace

void DrawBarMid(QPainter *painter, QRect r) { painter->drawPixmap(r, Skin("bar_Mid.png")); }

// Of r only top, bottom and width count: the columns are laid out from x 0. Corners keep their own
// size, edges and middle stretch.
void DrawBarFrame(QPainter *painter, QRect r)
{
    const QPixmap tl = Skin("bar_Topleft.png");
    const QPixmap tr = Skin("barRt_rightUp.png");
    const QPixmap t = Skin("barRt_Up.png");
    const QPixmap l = Skin("barDn_Left.png");
    const QPixmap rt = Skin("bar_Right.png");
    const QPixmap m = Skin("bar_Mid.png");
    const QPixmap b = Skin("bar_Down.png");
    const QPixmap bl = Skin("bar_DownLeft.png");
    const QPixmap br = Skin("barRt_RightDn.png");

    painter->drawPixmap(0, r.top(), tl);
    painter->drawPixmap(r.width() - tr.width(), r.top(), tr);
    const int innerWidth = r.width() - tl.width() - tr.width();
    if (innerWidth > 0)
        painter->drawPixmap(QRect(tl.width(), r.top(), innerWidth, t.height()), t);

    const int midTop = r.top() + tl.height();
    // QRect::bottom() is top + height - 1. For a frame 100 high at top 0 with edges 10 high, the
    // middle gets 99 - 10 - 10 = 79 rows, 10 to 88, and the bottom edge starts at 89.
    const int midHeight = r.bottom() - midTop - b.height();
    if (midHeight > 0) {
        painter->drawPixmap(QRect(0, midTop, l.width(), midHeight), l);
        painter->drawPixmap(QRect(r.width() - tr.width(), midTop, rt.width(), midHeight), rt);
        if (innerWidth > 0)
            painter->drawPixmap(QRect(tl.width(), midTop, innerWidth, midHeight), m);
    }
    // A negative width would mirror the edge picture; a narrow frame has none.
    if (innerWidth > 0)
        painter->drawPixmap(QRect(tl.width(), r.bottom() - b.height(), innerWidth, b.height()), b);
    painter->drawPixmap(0, r.bottom() - b.height(), bl);
    painter->drawPixmap(r.width() - br.width(), r.bottom() - b.height(), br);
}

void DrawSlider(QPainter *painter, QPixmap *handle, QVirSlider *slider, QRect track, QRect handleRect)
{
    // The empty pixmap is never painted, since a null handle also turns withHandle off.
    DrawSliderWith(painter, handle != nullptr, handle ? *handle : QPixmap(), Skin("SliderIn.png"),
                   slider, track, handleRect);
}

void DrawSliderDefault(QPainter *painter, QPixmap *handle, QVirSlider *slider, QRect track,
                       QRect handleRect)
{
    DrawSliderWith(painter, handle != nullptr, Skin("SliderDefaut.png"), Skin("SliderInDefaut.png"),
                   slider, track, handleRect);
}

QColor SkinTextColor()
{
    return QColor(255, 255, 255);
}

QColor SkinLinkColor()
{
    return QColor(128, 200, 255);
}

QColor SkinAlertColor()
{
    return QColor(255, 160, 160);
}
