// The part every annotation layer shares: the mark list with undo, redo, clear and the
// laser-line removal, the text box, the pointer handling and the cached painting.
// A MarkSurface value says what differs per surface.
#pragma once

#include "MarkSurface.h"
#include "QMarkItem.h"

#include <QImage>
#include <QPolygon>
#include <QRectF>
#include <QTextEdit>
#include <QTimer>
#include <QTransform>

#include <memory>
#include <vector>

class IFrameSwitch;
class IMarkHost;
class IViewGeometry;
class QPainter;
class QWidget;

class MarkLayerCore
{
public:
    // layer is the drawing layer the core repaints; view and frames may be null.
    MarkLayerCore(QWidget *layer, MarkSurface surface, IMarkHost *host, IViewGeometry *view,
                  IFrameSwitch *frames);
    ~MarkLayerCore();
    MarkLayerCore(const MarkLayerCore &) = delete;
    MarkLayerCore &operator=(const MarkLayerCore &) = delete;

    // Pointer input in layer coordinates.
    void OnPress(QPoint p);
    void OnMove(QPoint p);
    void OnRelease(QPoint p);
    // The layer or its input layer went away in the middle of a press.
    void AbortPress();

    void AddMark(int type, const QString &text, bool flash);
    void FinishTextEdit();
    void SetMarkType(int type) { m_markType = type; }
    int MarkType() const { return m_markType; }
    void Undo();
    void Redo();
    void ClearMarks();
    void PurgeHiddenMarks();
    void timerDoneMark();
    void timerFlashPenDone();

    // Following the view (surfaces that follow it).
    void SetViewMatrix(const QTransform &m, QRect imageRect);
    void MoveMarks(QPoint offset);
    void ZoomMarks(float factor, QPoint centre);
    void RotateMarks(int degrees, QPoint centre);

    QRectF GetPaintRect() const;
    // The paint event: the cache plus whatever is new.
    void PaintMarks(QPainter *screen);
    // A picture of the layer drawn from scratch from the visible marks, state untouched.
    QImage FullRedrawImage() const;

    // Stop the frames at a press and the resume timer (tests look at them).
    QTimer &DoneTimer() { return m_doneTimer; }
    bool IsPressed() const { return m_pressed; }
    QTextEdit *TextBox() const { return m_textBox.get(); }
    const std::vector<std::unique_ptr<QMarkItem>> &Marks() const { return m_marks; }
    const QPolygon &Mask() const { return m_mask; }
    const MarkSurface &Surface() const { return m_surface; }
    void ShowTextBox(bool show);
    // The widget the marks are painted on and repainted through (the same place and size
    // as the drawing layer), when that is not the drawing layer itself.
    void SetPaintTarget(QWidget *widget) { m_layer = widget; }

private:
    void RequestFullRedraw();
    void ApplyToMarks(const QTransform &t, bool zoomText, float factor);
    void SetFrames(bool on);
    int EraserZoom() const;
    void SetHints(QPainter &painter) const;
    void DrawInto(QPainter &cache, QMarkItem &mark, bool full);
    bool UsesStrokeInput() const;
    QPoint TextBoxOffset() const;
    // A new text box in the marks' font; it grows with its text.
    void MakeTextBox();
    // At least 100 wide and one line high, wide and high enough for every line typed.
    void FitTextBox();
    QRect MapRect(const QTransform &t, QRect r) const;

    QWidget *m_layer;
    MarkSurface m_surface;
    IMarkHost *m_host;
    IViewGeometry *m_view;
    IFrameSwitch *m_frames;

    bool m_pressed = false;
    bool m_framesHeld = false;
    QPoint m_pressPos;
    QPolygon m_mask;
    std::unique_ptr<QTextEdit> m_textBox;
    int m_markType = 0;
    int m_angle = 0;
    QTimer m_doneTimer;
    QImage m_cache;
    QRectF m_paintRect;
    int m_cachedCount = 0;
    bool m_fullRedraw = false;
    std::vector<std::unique_ptr<QMarkItem>> m_marks;
};
