/*
 * Offers a row of shape buttons read from the toolbar layout and remembers which shape is current.
 * The constructor sets the panel rectangle, then LoadXml builds the buttons and keeps their
 * entries for ShapeEntry. A click comes in through OnBtClick, which stores the id and forwards it
 * to the palette, while OnBtState makes the buttons show the stored id.
 */
#include "QGeometryWidget.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QFile>
#include <QMouseEvent>
#include <QPainter>

namespace {
int T(double v) { return int(v); }
// Position of the shape button among the palette layout's children; its children are
// the shapes.
constexpr int kShapeButtonPosition = 6;
}

QGeometryWidget::QGeometryWidget(IBtEvent *palette, QWidget *parent)
    : ToolBarWidget(parent)
    , m_palette(palette)
{
    const double s = GetScaleFactor();
    m_curShape = 202;
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    // At scale 1 the panel is 240 by 110 and the widget 252 by 115.
    m_panelRect = QRect(0, 0, T(230 * s + 10), T(100 * s + 10));
    resize(m_panelRect.width() + 12, m_panelRect.height() + 5);
    // Comes before LoadXml, which places the buttons relative to m_rect.
    SetRect(m_panelRect);
    Init(this, this);
    LoadXml(ToolbarLayout::kMarkToolBarPath);
    setMouseTracking(true);
    // The frame lies below a transparent top band.
    new WindowShape(this);
}

QGeometryWidget::~QGeometryWidget() = default;

bool QGeometryWidget::LoadXml(QString path)
{
    const double s = GetScaleFactor();
    const auto entries = ToolbarLayout::ReadWindowChild(path, kShapeButtonPosition);
    // After a failed read the list is empty, so ShapeEntry finds nothing for any id.
    m_entries = entries.value_or(QList<ToolbarLayout::Entry>());
    AddSectionBttons(entries, [this, s](const ToolbarLayout::Entry &e) {
        return ToolbarLayout::AreaPopupRect(m_rect, s, e);
    }, false);
    // A file that opens but does not parse gives no button and still counts as read.
    return entries.has_value() || QFile(path).open(QIODevice::ReadOnly);
}

std::optional<ToolbarLayout::Entry> QGeometryWidget::ShapeEntry(int uID) const
{
    for (const ToolbarLayout::Entry &e : m_entries)
        if (e.isElement && e.uID == uID)
            return e;
    return std::nullopt;
}

void QGeometryWidget::OnRepaint()
{
    repaint();
}

// Ignores its argument: the current shape gets state 2 and the other buttons 0, whichever button
// the call was about.
void QGeometryWidget::OnBtState(int)
{
    for (QVirBtton *b : std::as_const(m_buttons))
        b->SetState(b->GetID() == m_curShape ? 2 : 0);
}

void QGeometryWidget::OnBtClick(int uID)
{
    // Stored before forwarding, so a handler that asks GetCurShapeID during the call already gets
    // the new shape.
    m_curShape = uID;
    if (m_palette)
        m_palette->OnBtClick(uID);
}

void QGeometryWidget::leaveEvent(QEvent *event)
{
    // Clears the marks the pointer left on other buttons, while the current shape keeps its own.
    OnBtState(CommandIds::None);
    update();
    QWidget::leaveEvent(event);
}

void QGeometryWidget::showEvent(QShowEvent *event)
{
    setFocus();
    QWidget::showEvent(event);
}

void QGeometryWidget::paintEvent(QPaintEvent *)
{
    const double s = GetScaleFactor();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing, true);
    // The frame starts 50 scaled pixels down and reaches the panel's bottom: at scale 1 it begins
    // at y = 50 and is 110 - 50 = 60 high.
    DrawBarFrame(&painter, QRect(0, T(50 * s), m_panelRect.width(), T(m_panelRect.height() - 50 * s)));
    DrawBttons(&painter);
}
