#include "TipPlacement.h"

#include "ScreenMetrics.h"

#include <QApplication>
#include <QMainWindow>
#include <QMargins>
#include <QVariant>
#include <QDialog>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <utility>

namespace {

// The free stretches of [left, right] once the obstacles crossing rows [top, bottom] are taken out.
QList<std::pair<int, int>> FreeSpans(const TipRoom &room, int top, int bottom)
{
    QList<std::pair<int, int>> spans{{room.area.left(), room.area.right()}};
    for (const QRect &o : room.obstacles) {
        if (o.bottom() < top || o.top() > bottom)
            continue;
        QList<std::pair<int, int>> next;
        for (const auto &[l, r] : spans) {
            if (o.right() < l || o.left() > r) {
                next.append({l, r});
                continue;
            }
            if (o.left() > l)
                next.append({l, o.left() - 1});
            if (o.right() < r)
                next.append({o.right() + 1, r});
        }
        spans = std::move(next);
    }
    return spans;
}

// The tops worth trying: centred, at the room's edges, and just clear of each obstacle.
QList<int> CandidateTops(const TipRoom &room, int height, int idealTop)
{
    const int lowest = std::max(room.area.top(), room.area.bottom() + 1 - height);
    const auto clamp = [&](int top) { return std::clamp(top, room.area.top(), lowest); };
    QList<int> tops{clamp(idealTop), room.area.top(), lowest};
    for (const QRect &o : room.obstacles)
        tops << clamp(o.bottom() + 1) << clamp(o.top() - height);
    return tops;
}

bool StaysOnTopTool(const QWidget *w)
{
    const Qt::WindowType type = w->windowType();
    return (w->windowFlags() & Qt::WindowStaysOnTopHint) && type != Qt::ToolTip && type != Qt::Popup
           && !qobject_cast<const QDialog *>(w);
}

// A box without a parent belongs to the program's main window: the one showing, else its
// largest plain window (the screen's layers are as large, but no main window).
const QWidget *MainWindowBeside(const QWidget *tip)
{
    for (const QWidget *w : QApplication::topLevelWidgets())
        if (w != tip && w->isVisible() && qobject_cast<const QMainWindow *>(w))
            return w;
    const QWidget *main = nullptr;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (w == tip || !w->isVisible() || StaysOnTopTool(w) || qobject_cast<const QDialog *>(w)
            || w->windowType() == Qt::ToolTip || w->windowType() == Qt::Popup)
            continue;
        if (!main || qint64(w->width()) * w->height() > qint64(main->width()) * main->height())
            main = w;
    }
    return main;
}

// Set on the page bars that boxes keep clear of.
constexpr char kBarProperty[] = "lumaroKeepBoxesClear";

// tip, or a window of its own, belongs to w (a bar's own balloons stand over it).
bool BelongsTo(const QWidget *tip, const QWidget *w)
{
    for (const QWidget *p = tip; p; p = p->parentWidget())
        if (p == w)
            return true;
    return false;
}

// The bars of the owner's window that are showing, in global coordinates.
QList<QRect> BarsOf(const QWidget *owner, const QWidget *tip)
{
    QList<QRect> bars;
    if (!owner)
        return bars;
    for (const QWidget *w : owner->window()->findChildren<QWidget *>()) {
        if (w->property(kBarProperty).toBool() && w->isVisible() && !BelongsTo(tip, w))
            bars.append(QRect(w->mapToGlobal(QPoint(0, 0)), w->size()));
    }
    return bars;
}

// A decorated window's frame on each side: the window manager's, or before it has framed the
// window, the owner's (the same window manager frames both alike).
QMargins FrameOf(const QWidget *box)
{
    if (!box->isWindow() || (box->windowFlags() & Qt::FramelessWindowHint) || box->windowType() == Qt::Popup
        || box->windowType() == Qt::ToolTip)
        return {};
    const auto margins = [](const QWidget *w) {
        const QRect f = w->frameGeometry(), g = w->geometry();
        return QMargins(g.left() - f.left(), g.top() - f.top(), f.right() - g.right(), f.bottom() - g.bottom());
    };
    const QMargins own = margins(box);
    if (!own.isNull())
        return own;
    const QWidget *owner = box->parentWidget() ? box->parentWidget()->window() : MainWindowBeside(box);
    return owner && owner != box ? margins(owner) : QMargins();
}

} // namespace

QRect PlaceInRoom(const TipRoom &room, QSize want, const QRect &around)
{
    const QRect &a = room.area;
    const int h = want.height();
    const auto idealLeft = [&](int w) { return around.left() + (around.width() - w) / 2; };
    const int idealTop = around.top() + (around.height() - h) / 2;
    QRect best;
    long bestScore = LONG_MIN;
    for (int top : CandidateTops(room, h, idealTop)) {
        for (const auto &[l, r] : FreeSpans(room, top, top + h - 1)) {
            const int w = std::min(want.width(), r - l + 1);
            const int left = std::clamp(idealLeft(w), l, r + 1 - w);
            // A whole tip first, then a wider one, then the one nearer the centre.
            const long distance = std::labs(long(left - idealLeft(w))) + std::labs(long(top - idealTop));
            const long score = (w == want.width() ? 1L << 40 : 0) + (long(w) << 20) - distance;
            if (score > bestScore) {
                bestScore = score;
                best = QRect(left, top, w, h);
            }
        }
    }
    if (best.isNull()) {
        // No clear room at all: within the area, over what must give way.
        const int w = std::min(want.width(), a.width());
        const int left = std::clamp(idealLeft(w), a.left(), std::max(a.left(), a.right() + 1 - w));
        const int top = std::clamp(idealTop, a.top(), std::max(a.top(), a.bottom() + 1 - h));
        best = QRect(left, top, w, h);
    }
    return best;
}

int ClearWidth(const TipRoom &room, int height)
{
    int widest = 0;
    for (int top : CandidateTops(room, height, room.area.top() + (room.area.height() - height) / 2))
        for (const auto &[l, r] : FreeSpans(room, top, top + height - 1))
            widest = std::max(widest, r - l + 1);
    return widest > 0 ? widest : room.area.width();
}

TipRoom RoomOf(const QWidget *tip, const QWidget *owner)
{
    if (!owner)
        owner = tip->parentWidget() ? tip->parentWidget()->window() : MainWindowBeside(tip);
    QRect window;
    if (owner && !owner->size().isEmpty())
        window = QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    const QScreen *screen = window.isValid() ? QGuiApplication::screenAt(window.center()) : nullptr;
    if (!screen && owner)
        screen = owner->screen();
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    QRect monitor = screen ? screen->availableGeometry() : QRect();
    // The primary monitor as the program measured it at start (the size its layouts scale to).
    if (screen && screen == QGuiApplication::primaryScreen() && !GetAvailableRect().isEmpty())
        monitor = GetAvailableRect().translated(monitor.topLeft());
    TipRoom room{window.isValid() ? window & monitor : monitor, {}};
    // A child shows only within its parent.
    if (!tip->isWindow() && tip->parentWidget()) {
        const QWidget *parent = tip->parentWidget();
        const QRect inParent = room.area & QRect(parent->mapToGlobal(QPoint(0, 0)), parent->size());
        if (!inParent.isEmpty())
            room.area = inParent;
    }
    if (room.area.isEmpty())
        room.area = monitor;
    for (QWidget *w : QApplication::topLevelWidgets()) {
        if (w == tip || w == owner || !w->isVisible() || !StaysOnTopTool(w) || tip->isAncestorOf(w))
            continue;
        // What the window really covers: its shape, where it has one.
        const QRect frame = w->mask().isEmpty() ? w->geometry()
                                                : w->mask().boundingRect().translated(w->geometry().topLeft());
        const QRect in = frame & room.area;
        // A layer over the whole screen lies below the tips; only toolbars are kept clear of.
        if (in.isEmpty() || qint64(in.width()) * in.height() * 2 > qint64(room.area.width()) * room.area.height())
            continue;
        room.obstacles.append(in);
    }
    for (const QRect &bar : BarsOf(owner, tip)) {
        const QRect in = bar & room.area;
        if (!in.isEmpty())
            room.obstacles.append(in);
    }
    return room;
}

void PlaceTip(QWidget *tip, const QWidget *owner)
{
    const TipRoom room = RoomOf(tip, owner);
    const QRect placed = PlaceInRoom(room, tip->size(), room.area);
    // A box wider than the clear room keeps its size and all of it stays in the area.
    const QRect &a = room.area;
    const QPoint at(std::clamp(placed.left(), a.left(), std::max(a.left(), a.right() + 1 - tip->width())), placed.top());
    const QWidget *parent = tip->isWindow() ? nullptr : tip->parentWidget();
    tip->move(parent ? parent->mapFromGlobal(at) : at);
}

QRect OuterRect(const QWidget *box)
{
    if (!box->isWindow())
        return QRect(box->mapToGlobal(QPoint(0, 0)), box->size());
    const QMargins frame = FrameOf(box);
    // Until the window manager has framed it, a window stands where it was moved by its
    // frame's corner.
    if (box->frameGeometry() == box->geometry())
        return QRect(box->geometry().topLeft(),
                     box->size().grownBy(frame));
    return box->geometry().marginsAdded(frame);
}

bool StandsClear(const QWidget *box)
{
    const TipRoom room = RoomOf(box);
    const QRect outer = OuterRect(box);
    return room.area.contains(outer)
           && std::none_of(room.obstacles.begin(), room.obstacles.end(),
                           [&](const QRect &o) { return o.intersects(outer); });
}

void KeepClear(QWidget *box)
{
    if (StandsClear(box))
        return;
    const TipRoom room = RoomOf(box);
    const QRect outer = OuterRect(box);
    const QRect placed = PlaceInRoom(room, outer.size(), outer);
    // A window is moved by its frame's corner.
    if (box->isWindow())
        box->move(placed.topLeft());
    else
        box->move(box->parentWidget()->mapFromGlobal(placed.topLeft()));
}

void KeepBoxesClearOf(QWidget *bar) { bar->setProperty(kBarProperty, true); }
