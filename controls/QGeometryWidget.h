#pragma once

#include "ToolBarWidget.h"
#include "ToolbarLayout.h"

#include <QList>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <optional>

// The shape pop-up of the annotation palette: one row of five shape buttons (ellipse
// 201, rectangle 202, triangle 203, star 204, highlight 205). A click makes the shape
// current and passes it on to the palette's click handler.
class QGeometryWidget : public ToolBarWidget
{
    Q_OBJECT
public:
    // palette receives every shape click (the annotation palette).
    explicit QGeometryWidget(IBtEvent *palette, QWidget *parent = nullptr);
    ~QGeometryWidget() override;

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    bool LoadXml(QString path) override;

    int GetCurShapeID() const { return m_curShape; }
    QRect GetPanelRect() const { return m_panelRect; }
    // A shape's layout entry (its pictures), none for an id the layout lacks.
    std::optional<ToolbarLayout::Entry> ShapeEntry(int uID) const;

protected:
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    IBtEvent *m_palette;
    int m_curShape = 202;
    QRect m_panelRect;
    QList<ToolbarLayout::Entry> m_entries;
};
