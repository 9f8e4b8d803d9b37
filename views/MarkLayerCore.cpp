/*
 * Turns presses, moves and releases into marks, keeps them in drawing order and paints them
 * through a cached picture. A press adds an unfinished mark or opens a text box, moves extend the
 * last mark and the release finishes it; AbortPress stands in for a release that will not come.
 * Painting adds to the cache what is new, while undo, redo, clearing and view changes set
 * m_fullRedraw so that the picture is built afresh. The surface's flags choose, among other
 * things, whether a press holds the camera's frames or repaints on a timer.
 */
#include "MarkLayerCore.h"

#include "CommandIds.h"
#include "IFrameSwitch.h"
#include "IMarkHost.h"
#include "IViewGeometry.h"
#include "ToolTypes.h"

#include <QFontMetrics>
#include <QPainter>
#include <QTime>
#include <QWidget>
#include <algorithm>
#include <cmath>

namespace {
constexpr int kSelectTool = CommandIds::MarkSelect;
constexpr int LaserIndex = 3;

constexpr const char *kTextBoxStyle =
    "background-color: rgba(255,255,255,255);color: rgba(255,0,0,255);border-width:2px;"
    "border-color:#1464C8;border-style:solid;";

QFont TextFont()
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(18);
    f.setWeight(QFont::Bold);
    return f;
}
} // namespace

MarkLayerCore::MarkLayerCore(QWidget *layer, MarkSurface surface, IMarkHost *host,
                             IViewGeometry *view, IFrameSwitch *frames)
    : m_layer(layer), m_surface(surface), m_host(host), m_view(view), m_frames(frames)
{
    // The resume after a press fires once; the repaint during a press repeats.
    m_doneTimer.setSingleShot(m_surface.pressRepaintMs <= 0);
    // The timer is a member, so the connection ends with this object and the captured pointer
    // cannot outlive it.
    QObject::connect(&m_doneTimer, &QTimer::timeout, [this] { timerDoneMark(); });
}

MarkLayerCore::~MarkLayerCore()
{
    // Frames held back by this layer must not stay off once it is gone.
    if (m_framesHeld)
        SetFrames(true);
}

void MarkLayerCore::SetFrames(bool on)
{
    // Noted even without a frame switch, so release and abort follow the same steps either way.
    m_framesHeld = !on;
    if (m_frames)
        m_frames->SetFrameProcessingOn(on);
}

int MarkLayerCore::EraserZoom() const
{
    return m_surface.eraserFollowsZoom ? m_host->LiveZoomPercent() : 100;
}

bool MarkLayerCore::UsesStrokeInput() const
{
    // An eraser counts here only where the surface does not treat it as a shape; otherwise OnMove
    // takes it through the rectangle branch.
    return m_markType == QMarkItem::Stroke || (m_markType == QMarkItem::Eraser && !m_surface.eraserAsShape);
}

QPoint MarkLayerCore::TextBoxOffset() const
{
    // The offset leads from the layer's coordinates to those the box is placed in: added when the
    // box is moved, subtracted when its text becomes a mark.
    if (m_surface.textBoxGlobal)
        return m_layer->mapToGlobal(QPoint(0, 0));
    if (!m_surface.textBoxOffset)
        return QPoint();
    return (m_view ? m_view->PaneOffset() : QPoint()) + m_host->MainWindowOrigin();
}

void MarkLayerCore::OnPress(QPoint p)
{
    if (m_host->GetCurBtnID() == kSelectTool)
        return;
    const int toolIndex = m_host->ToolIndex(m_host->GetCurToolType());
    if (toolIndex == -1)
        return;
    // Presses on the open text box belong to the box (its place on the screen counts).
    if (m_surface.pressOnTextBoxIgnored && m_textBox
        && m_textBox->geometry().contains(m_layer->mapToGlobal(p)))
        return;
    m_host->HidePalettePopups();
    m_pressed = true;
    m_pressPos = p;
    if (m_surface.pausesFrames) {
        // A resume still pending from the last release would switch the frames back on in the
        // middle of this press.
        m_doneTimer.stop();
        SetFrames(false);
    } else if (m_surface.pressRepaintMs > 0) {
        m_doneTimer.start(m_surface.pressRepaintMs);
    }
    // Tools with an index from 4 to 6 leave the mark type as it was last set.
    if (toolIndex >= 0 && toolIndex <= 3)
        m_markType = m_host->GetToolMarkType(m_host->GetCurToolType());
    // No mark is made for type 0, but the press already counts and may hold the frames; its
    // release starts the resume.
    if (m_markType == 0)
        return;
    // A new press gives up the undone marks: after it there is nothing left to redo.
    PurgeHiddenMarks();
    if (m_markType != QMarkItem::Text) {
        if (m_textBox) {
            // The typed text becomes a mark before the box goes, because AddMark takes the mark's
            // place from the box. It also comes before the new mark, so the text lies below it.
            if (!m_textBox->toPlainText().isEmpty())
                AddMark(QMarkItem::Text, m_textBox->toPlainText(), false);
            m_textBox.reset();
        }
        AddMark(m_markType, QString(), toolIndex == LaserIndex);
        return;
    }
    const QFont f = TextFont();
    if (!m_textBox) {
        MakeTextBox();
    } else {
        // The old text is kept as a mark while the box still stands at its old place; moving the
        // box first would shift the text to the new press.
        if (!m_textBox->toPlainText().isEmpty())
            AddMark(QMarkItem::Text, m_textBox->toPlainText(), false);
        m_textBox->clear();
        m_textBox->setCurrentFont(f);
    }
    FitTextBox();
    m_textBox->move(p + TextBoxOffset());
    m_textBox->setTextColor(m_host->GetToolPen(ToolTypes::Text).color());
    m_textBox->show();
    // The box is a window of its own: typing reaches it only once it is the active one.
    m_textBox->activateWindow();
    m_textBox->setFocus();
}

void MarkLayerCore::OnMove(QPoint p)
{
    if (m_host->GetCurBtnID() == kSelectTool || m_host->ToolIndex(m_host->GetCurToolType()) == -1)
        return;
    // While a text box exists a drag draws nothing; the press only placed the box.
    if (!m_pressed || m_marks.empty() || m_textBox || m_markType == 0)
        return;
    QMarkItem &last = *m_marks.back();
    if (last.m_finished)
        return;
    if (UsesStrokeInput()) {
        QRectF r = QRectF(last.m_rect);
        // The rectangle grows 50 pixels beyond the point, so that it need not change at every
        // move. After a press at (100, 100), a move to (120, 90) puts the right edge at 170 and
        // the top at 40.
        if (p.x() < r.left()) r.setLeft(p.x() - 50);
        if (p.y() < r.top()) r.setTop(p.y() - 50);
        if (p.x() > r.right()) r.setRight(p.x() + 50);
        if (p.y() > r.bottom()) r.setBottom(p.y() + 50);
        last.m_rect = QRect(QPoint(int(r.left()), int(r.top())), QPoint(int(r.right()), int(r.bottom())));
        if (!last.AddStrokePoint(p, QTime::currentTime().msec()))
            return;
        // The point before the new one; there is one because AddMark stored the press point as the
        // first.
        const QPointF a = last.m_points[last.m_points.size() - 2];
        const int pad = last.m_type == QMarkItem::Eraser ? last.EraserWidth(EraserZoom()) : last.m_penWidth;
        // Covers the newest segment with a margin of 20 plus the pen's width on each side. From
        // (10, 10) to (30, 10) with pad 5 it starts at (-15, -15) and is 70 wide and 50 high.
        const QRect dirty(std::min(int(a.x()), p.x()) - 20 - pad, std::min(int(a.y()), p.y()) - 20 - pad,
                          int(std::abs(a.x() - p.x()) + 40) + 2 * pad, int(std::abs(a.y() - p.y()) + 40) + 2 * pad);
        if (m_surface.dragRepaintsAtOnce)
            m_layer->repaint(dirty);
        else
            m_layer->update(dirty);
        return;
    }
    // The smaller coordinates give the corner, so a drag up or to the left works too: from (100,
    // 100) to (60, 80) the result is 40 by 20 at (60, 80).
    last.m_rect = QRect(QPoint(std::min(m_pressPos.x(), p.x()), std::min(m_pressPos.y(), p.y())),
                        QSize(std::abs(m_pressPos.x() - p.x()), std::abs(m_pressPos.y() - p.y())));
    last.m_points.append(QPointF(p));
    if (last.IsStroke()) {
        // The path begins at the press point, once for each mark; a second moveTo would break the
        // line.
        if (!last.m_pathStarted) { last.m_path.moveTo(last.m_points.first()); last.m_pathStarted = true; }
        last.m_path.lineTo(QPointF(p));
    }
    m_layer->repaint();
}

void MarkLayerCore::OnRelease(QPoint p)
{
    if (m_host->GetCurBtnID() == kSelectTool || m_host->ToolIndex(m_host->GetCurToolType()) == -1)
        return;
    const bool wasPressed = m_pressed;
    m_pressed = false;
    // A mark that is finished already, for example by AbortPress, is left as it is.
    if (wasPressed && !m_marks.empty() && m_markType != 0 && m_markType != QMarkItem::Text
        && !m_marks.back()->m_finished) {
        QMarkItem &last = *m_marks.back();
        if (m_markType == QMarkItem::Stroke) {
            QRectF r = QRectF(last.m_rect);
            r = r.united(QRectF(p.x() - 50, p.y() - 50, 100, 100));
            last.m_rect = r.toRect();
            // The release point joins the path too, so a redraw shows what was drawn.
            last.m_points.append(QPointF(p));
            last.m_path.lineTo(QPointF(p));
        }
        // From here on the next paint merges a shape into the cache instead of drawing it as a
        // preview.
        last.m_finished = true;
        m_layer->repaint();
        // A laser mark lasts no longer than its press: it is erased as soon as it is released.
        if (m_host->ToolIndex(m_host->GetCurToolType()) == LaserIndex)
            timerFlashPenDone();
    }
    if (m_surface.pausesFrames) {
        // Every press that held the frames back lets them go again, mark or not.
        if (m_framesHeld)
            m_doneTimer.start(m_surface.resumeDelayMs);
    } else {
        m_doneTimer.stop();
    }
    if (m_surface.rebuildOnRelease && wasPressed)
        RequestFullRedraw();
}

void MarkLayerCore::AbortPress()
{
    // The mark is kept as far as it was drawn. Left unfinished, a shape would stay a preview and
    // never reach the cache.
    if (m_pressed && !m_marks.empty())
        m_marks.back()->m_finished = true;
    m_pressed = false;
    // Also true after a release whose resume delay still runs; the frames then come back at once
    // instead of waiting for the timer.
    if (m_framesHeld) {
        m_doneTimer.stop();
        SetFrames(true);
    }
}

void MarkLayerCore::AddMark(int type, const QString &text, bool flash)
{
    if (type == QMarkItem::Text && text.isEmpty())
        return;
    // These values are placeholders; the colour, width and style of the current tool's pen replace
    // them below.
    auto mark = std::make_unique<QMarkItem>(2, Qt::red, QRect());
    mark->SetType(type);
    const QPen pen = m_host->GetToolPen(m_host->GetCurToolType());
    mark->m_color = pen.color();
    mark->m_penWidth = pen.width();
    mark->m_penStyle = int(pen.style());
    // The press point seeds the list, which the moves and the path rely on.
    mark->m_points.append(QPointF(m_pressPos));
    mark->m_origin = QPointF(m_pressPos);
    mark->m_rect = QRect(m_pressPos, m_pressPos);
    mark->m_flash = flash;
    if (type == QMarkItem::Text) {
        // Undoes the placing done in OnPress: with a press at (50, 40) and an offset of (200, 100)
        // the box stands at (250, 140), and the mark gets (50, 40) again. Without a box the press
        // point serves.
        QPoint g = m_textBox ? m_textBox->geometry().topLeft() : m_pressPos;
        if (m_textBox)
            g -= TextBoxOffset();
        mark->m_origin = QPointF(g);
        mark->m_font = TextFont();
        mark->m_text = text;
        mark->m_color = m_host->GetToolPen(ToolTypes::Text).color();
        // Text is complete when it is added, so it goes straight into the cache at the next paint.
        mark->m_finished = true;
    }
    m_marks.push_back(std::move(mark));
    if (type == QMarkItem::Text)
        m_layer->update();
}

void MarkLayerCore::FinishTextEdit()
{
    // A hidden box keeps its text for later, unless the surface finishes text quietly; then it is
    // turned into a mark as well.
    if (!m_textBox || (!m_textBox->isVisible() && !m_surface.finishTextQuietly))
        return;
    if (!m_textBox->toPlainText().isEmpty())
        AddMark(QMarkItem::Text, m_textBox->toPlainText(), false);
    m_textBox.reset();
    if (!m_surface.finishTextQuietly)
        m_host->KeepToolbarsOnTop(QPoint(0, 0));
}

void MarkLayerCore::MakeTextBox()
{
    m_textBox = std::make_unique<QTextEdit>();
    m_textBox->setAttribute(Qt::WA_TranslucentBackground, false);
    // Above the layers, which stay on top themselves.
    m_textBox->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    m_textBox->setCurrentFont(TextFont());
    m_textBox->setStyleSheet(QString::fromLatin1(kTextBoxStyle));
    m_textBox->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines break only where the user breaks them, as the mark draws them.
    m_textBox->setLineWrapMode(QTextEdit::NoWrap);
    QObject::connect(m_textBox.get(), &QTextEdit::textChanged, [this] { FitTextBox(); });
    FitTextBox();
}

void MarkLayerCore::FitTextBox()
{
    if (!m_textBox)
        return;
    const QFontMetrics fm(TextFont());
    // Empty text still gives one empty line, so the box is never less than one line high.
    const QStringList lines = m_textBox->toPlainText().split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString &line : lines)
        widest = std::max(widest, fm.horizontalAdvance(line));
    const int frame = 2 * m_textBox->frameWidth();
    // Room for the document's margins and the caret after the last character.
    const int slack = int(2 * m_textBox->document()->documentMargin()) + fm.averageCharWidth();
    // With a widest line of 150, a frame of 4 and a slack of 20 the box is 174 wide; short text
    // gets the minimum of 100.
    const QSize size(std::max(100, widest + frame + slack), int(lines.size()) * fm.height() + frame);
    if (m_textBox->size() != size)
        m_textBox->resize(size);
}

void MarkLayerCore::ShowTextBox(bool show)
{
    if (m_textBox)
        m_textBox->setVisible(show);
}

void MarkLayerCore::RequestFullRedraw()
{
    m_fullRedraw = true;
    m_layer->update();
}

void MarkLayerCore::Undo()
{
    // Undo hides the last visible mark and keeps it for Redo. With marks A, B and C, two undos
    // hide C and then B, and one redo brings B back.
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
        if (!(*it)->m_hidden) {
            (*it)->m_hidden = true;
            break;
        }
    }
    RequestFullRedraw();
}

void MarkLayerCore::Redo()
{
    for (auto &m : m_marks) {
        if (m->m_hidden) {
            m->m_hidden = false;
            break;
        }
    }
    RequestFullRedraw();
}

void MarkLayerCore::PurgeHiddenMarks()
{
    std::erase_if(m_marks, [](const std::unique_ptr<QMarkItem> &m) { return m->m_hidden; });
    // Hidden marks are the tail and are not in the cache: only the count shrinks.
    m_cachedCount = std::min(m_cachedCount, int(m_marks.size()));
}

void MarkLayerCore::ClearMarks()
{
    m_marks.clear();
    m_textBox.reset();
    RequestFullRedraw();
}

void MarkLayerCore::timerDoneMark()
{
    // With a repeating timer the tick must not stop it; OnRelease does that.
    if (m_surface.pressRepaintMs > 0 && !m_surface.pausesFrames) {
        m_layer->update(); // the repaint while a press lasts
        return;
    }
    m_doneTimer.stop();
    if (m_surface.pausesFrames)
        SetFrames(true);
}

void MarkLayerCore::timerFlashPenDone()
{
    for (auto it = m_marks.rbegin(); it != m_marks.rend(); ++it) {
        if ((*it)->m_flash) {
            // A reverse iterator's base lies one past its element, so next(it).base() is the
            // flashing mark itself. The loop must end here, as the erase makes the iterators
            // invalid.
            m_marks.erase(std::next(it).base());
            break;
        }
    }
    // The mark may be in the cached picture already, and only a rebuild takes it out.
    RequestFullRedraw();
}

void MarkLayerCore::SetViewMatrix(const QTransform &m, QRect imageRect)
{
    // Kept even where the layer takes no mask, because ApplyToMarks repaints this outline.
    m_mask = m.mapToPolygon(imageRect);
    if (m_surface.followsView)
        m_layer->setMask(QRegion(m_mask, Qt::OddEvenFill));
}

void MarkLayerCore::ApplyToMarks(const QTransform &t, bool zoomText, float factor)
{
    for (auto &m : m_marks) {
        switch (m->m_type) {
        case QMarkItem::Stroke:
        case QMarkItem::Eraser:
        case QMarkItem::Line:
        case QMarkItem::WaveLine:
        case QMarkItem::Arrow:
            // The points move with the path: redraws replay the points.
            m->m_path = t.map(m->m_path);
            for (QPointF &pt : m->m_points)
                pt = t.map(pt);
            break;
        case QMarkItem::Text:
            m->m_origin = t.map(m->m_origin);
            if (m_surface.mapsRectCorners)
                m->m_rect = MapRect(t, m->m_rect);
            if (zoomText) {
                // With corner mapping the rectangle was mapped above, and a second mapping would
                // zoom it twice.
                if (!m_surface.mapsRectCorners)
                    m->m_rect = t.mapRect(m->m_rect);
                // Text grows or shrinks by 2 points a step, whatever the factor: 18 becomes 20 or
                // 16. A step that would reach 0 is left out, so the font stays at its last size.
                const int size = m->m_font.pointSize() + (factor > 1 ? 2 : factor < 1 ? -2 : 0);
                if (size > 0)
                    m->m_font.setPointSize(size);
            }
            break;
        default:
            // Shapes: the rectangle, and the points that some surfaces draw them from.
            m->m_rect = MapRect(t, m->m_rect);
            for (QPointF &pt : m->m_points)
                pt = t.map(pt);
            break;
        }
    }
    m_fullRedraw = true;
    // The view's outline shows the change at once; the update covers the rest of the layer when
    // events are next handled.
    m_layer->repaint(QRegion(m_mask, Qt::OddEvenFill));
    m_layer->update();
}

QRect MarkLayerCore::MapRect(const QTransform &t, QRect r) const
{
    if (!m_surface.mapsRectCorners)
        return t.mapRect(r);
    // For a 10 by 20 rectangle at the origin turned by 90 degrees, the bounding box is 20 by 10 at
    // (-20, 0), while this way gives the corners (0, 0) and (-19, 9), so the second may lie left
    // of the first.
    return QRect(t.map(r.topLeft()), t.map(r.bottomRight()));
}

void MarkLayerCore::MoveMarks(QPoint offset)
{
    if (m_marks.empty())
        return;
    ApplyToMarks(QTransform::fromTranslate(offset.x(), offset.y()), false, 1);
}

void MarkLayerCore::ZoomMarks(float factor, QPoint centre)
{
    if (m_marks.empty())
        return;
    QTransform t;
    // The last call acts on a point first: the centre moves to the origin, the scale follows, and
    // the centre moves back. With factor 2 about (100, 100), the point (110, 100) goes to (120,
    // 100).
    t.translate(centre.x(), centre.y());
    t.scale(factor, factor);
    t.translate(-centre.x(), -centre.y());
    ApplyToMarks(t, true, factor);
}

void MarkLayerCore::RotateMarks(int degrees, QPoint centre)
{
    if (!m_marks.empty()) {
        QTransform r1, r2;
        r1.translate(centre.x(), centre.y());
        // The angle given is the view's whole angle, not a step. The first turn takes back the old
        // angle and the second applies the new one, so going from 30 to 90 turns the marks by 60.
        r1.rotate(-m_angle);
        r1.translate(-centre.x(), -centre.y());
        r2.translate(centre.x(), centre.y());
        r2.rotate(degrees);
        r2.translate(-centre.x(), -centre.y());
        m_angle = degrees;
        const QTransform both = r1 * r2;
        for (auto &m : m_marks) {
            if (m->IsStroke() || m->m_type == QMarkItem::Line || m->m_type == QMarkItem::WaveLine
                || m->m_type == QMarkItem::Arrow) {
                m->m_path = both.map(m->m_path);
                for (QPointF &pt : m->m_points)
                    pt = both.map(pt);
            } else if (m->m_type == QMarkItem::Text) {
                m->m_origin = both.map(m->m_origin);
                if (m_surface.mapsRectCorners)
                    m->m_rect = MapRect(r2, MapRect(r1, m->m_rect));
            } else {
                // Shapes: with whole-rectangle mapping they keep the bounding box of each
                // turn, as the view's own steps do.
                m->m_rect = MapRect(r2, MapRect(r1, m->m_rect));
                for (QPointF &pt : m->m_points)
                    pt = both.map(pt);
            }
        }
        m_fullRedraw = true;
        m_layer->update();
    }
    // Kept without marks too, so that marks drawn later on a turned view get just the difference
    // at the next turn.
    m_angle = degrees;
}

QRectF MarkLayerCore::GetPaintRect() const
{
    QRectF r = QRectF(m_layer->rect());
    // A narrow layer gets 25 pixels more on each side: a width of 30 gives a picture 80 wide that
    // starts at -25. An empty one stays empty.
    if (r.width() < 50 && r.right() > r.left()) {
        r.setLeft(r.left() - 25);
        r.setRight(r.right() + 25);
    }
    if (r.height() < 50 && r.bottom() > r.top()) {
        r.setTop(r.top() - 25);
        r.setBottom(r.bottom() + 25);
    }
    return r;
}

void MarkLayerCore::SetHints(QPainter &painter) const
{
    if (m_surface.antialias)
        painter.setRenderHint(QPainter::Antialiasing);
    else
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
}

void MarkLayerCore::DrawInto(QPainter &cache, QMarkItem &mark, bool full)
{
    if (mark.IsStroke()) {
        // An empty cache has none of the stroke's segments, so they are drawn from the first
        // again; otherwise those not yet drawn are added.
        if (full)
            mark.m_drawnUpTo = 0;
        mark.DrawNewSegments(&cache, EraserZoom());
    } else {
        mark.Draw(&cache, EraserZoom(), m_surface);
    }
}

void MarkLayerCore::PaintMarks(QPainter *screen)
{
    if (m_fullRedraw)
        m_cache = QImage();
    const QRectF layerRect = GetPaintRect();
    if (m_paintRect != layerRect) {
        // A resized layer needs a picture of its new size, rebuilt from every mark.
        m_paintRect = layerRect;
        m_cache = QImage();
        m_fullRedraw = true;
    }
    if (m_marks.empty()) {
        m_cache = QImage();
        m_cachedCount = 0;
        m_fullRedraw = false;
        return;
    }
    const bool full = m_fullRedraw || m_cache.isNull();
    if (m_cache.isNull()) {
        m_cache = QImage(m_paintRect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
        m_cache.fill(Qt::transparent);
    }
    const int n = int(m_marks.size());
    QMarkItem *preview = nullptr;
    {
        QPainter c(&m_cache);
        SetHints(c);
        // Marks use the layer's coordinates, while the picture starts at its own (0, 0).
        c.translate(-m_paintRect.topLeft());
        for (int i = full ? 0 : m_cachedCount; i < n; ++i) {
            QMarkItem &mark = *m_marks[size_t(i)];
            if (mark.m_hidden)
                continue;
            if (!mark.m_finished && !mark.IsStroke()) {
                preview = &mark; // a shape being dragged is merged at its release
                continue;
            }
            DrawInto(c, mark, full);
        }
    }
    const QMarkItem &last = *m_marks.back();
    // An unfinished last mark is left out of the count, so the next paint visits it again: of four
    // marks, index 3 is taken up once more, to add a stroke's new segments or merge a released
    // shape.
    m_cachedCount = (last.m_finished || last.m_hidden) ? n : n - 1;
    m_fullRedraw = false;
    screen->drawImage(m_paintRect.topLeft(), m_cache);
    if (preview) {
        screen->save();
        SetHints(*screen);
        // Drawn over the cache and not into it, so each move replaces the shape instead of leaving
        // the earlier ones behind.
        preview->Draw(screen, EraserZoom(), m_surface);
        screen->restore();
    }
}

// Draws the marks into a picture of its own and leaves the cache and its count alone. As in the
// cache, hidden marks and shapes still being dragged are left out, while a stroke in progress is
// included.
QImage MarkLayerCore::FullRedrawImage() const
{
    const QRectF rect = GetPaintRect();
    QImage img(rect.size().toSize(), QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter c(&img);
    SetHints(c);
    c.translate(-rect.topLeft());
    for (const auto &m : m_marks) {
        if (m->m_hidden || (!m->m_finished && !m->IsStroke()))
            continue;
        m->Draw(&c, EraserZoom(), m_surface);
    }
    return img;
}
