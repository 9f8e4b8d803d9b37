#pragma once

#include "ToolBarWidget.h"

#include <QPixmap>
#include <QWidget>

#include <memory>

class ICommandSink;

// Common body of the video page's small pop-up panels: a translucent stay-on-top
// panel with a skin frame below a transparent band and windowless buttons whose
// clicks go straight to the page's command handler.
class QPopupBar : public ToolBarWidget
{
    Q_OBJECT
public:
    // panel: the panel rectangle at the scale in use; offset: how far left of the
    // right edge and above the bottom edge of the screen rectangle the panel sits.
    QPopupBar(QWidget *parent, ICommandSink *sink, QRect panel, QPoint offset);
    ~QPopupBar() override;

    void SetScreenRect(QRect r);
    int GetLastBtnID() const { return m_curUID; }
    QRect GetPanelRect() const { return m_panelRect; }

    void OnRepaint() override;
    void OnBtClick(int uID) override;

protected:
    // Reads the panel's buttons from section `position` of the layout file.
    bool LoadSection(int position, bool areaRelative);
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    virtual void PaintPanel(QPainter *painter);

    ICommandSink *m_sink;
    int m_curUID = 0;
    QRect m_panelRect;
    int m_rowTop = 0;
    QPoint m_offset;
};
