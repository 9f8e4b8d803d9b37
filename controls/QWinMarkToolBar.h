#pragma once

#include "LineStyleType.h"
#include "ToolBarWidget.h"

#include <QColor>
#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>

class IMarkToolBarHost;
class QColorSet;
class QCurtain;
class QGeometryWidget;
class QLineThickWidget;
class QLinesStyleWidget;
class QSetOpcity;

// The floating annotation palette: sixteen windowless buttons in two columns (select,
// three pens, laser line, eraser, shape, text, colour, opacity, line style and width,
// curtain, delete, undo, redo) beside a collapse handle. It keeps the current tool and
// the last clicked button, opens its pop-ups, feeds pen choices into the pen store and
// announces every click with PostMarkVBtCmd.
class QWinMarkToolBar : public ToolBarWidget
{
    Q_OBJECT
public:
    explicit QWinMarkToolBar(IMarkToolBarHost *host, QWidget *parent = nullptr);
    ~QWinMarkToolBar() override;

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void DrawBttons(QPainter *painter) override;
    bool LoadXml(QString path) override;

    // r: the main window's normal geometry; delta: how far it just moved.
    void SetScreenRect(QRect r, QPoint delta);
    void KeepOnTop(QPoint p);
    void ShowColorSet();
    void HideColorSet(bool force);
    void HideOpcitySet(bool force);
    void HideLineStyle(bool force);
    void HideGeometry(bool force);
    void HideLineThick(bool force);
    // Closes the five pop-ups by force: a drawing surface's press, which then goes on and
    // draws with the current tool whether or not anything was chosen in them.
    void HidePopups();

    int GetCurBtnID() const { return m_curBtnId; }
    void SetCurBtnID(int id) { m_curBtnId = id; }
    int GetCurToolID() const { return m_curToolId; }
    // The main window's tool reset sets the select tool directly.
    void SetCurToolID(int id) { m_curToolId = id; }
    int GetCurShapeID() const;

    QRect GetBarRect() const { return m_barRect; }
    QRect GetHandleRect() const { return m_handleRect; }
    bool IsCollapsed() const { return m_collapsed; }
    // Where the palette's frame lies on the screen while it is open, collapsed now or not (the
    // strip left of the frame, for its tips, takes no clicks).
    QRect OpenFrame() const;
    QColorSet *GetColorSet() const { return m_colorSet.get(); }
    QSetOpcity *GetOpcitySet() const { return m_opcitySet.get(); }
    QLineThickWidget *GetLineThick() const { return m_lineThick.get(); }
    QLinesStyleWidget *GetLineStyle() const { return m_lineStyle.get(); }
    QGeometryWidget *GetGeometry() const { return m_geometry.get(); }
    QCurtain *GetCurtain() const { return m_curtain.get(); }
    const QPixmap *GetHandlePicture() const { return m_handle.get(); }

    // The pen samples drawn on the pen buttons: 1 curve, 2 line, 3 dashed, 4 arrow,
    // 5 wave; any other code draws nothing.
    static void DrawPenSample(QPainter *painter, QRect r, int code, QColor c);
    static void DrawColorSample(QPainter *painter, QRect r, QColor c);

signals:
    void PostMarkVBtCmd(int uBtID);
    // Declared for the wheel's slot; the palette's own handle calls the wheel directly.
    void PostIsHide(bool bhide, QPoint pt);

public slots:
    void setCurPenColor(int idx);
    void setCurPenOpcity(int val);
    void setCurPenWidth(int width);
    void setCurPenStyle(LineStyleType lineStyle);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QRect HandleRect() const;
    // The five pop-ups against the palette's place, shift pixels further right.
    void PlacePopups(int shift);
    void AfterPenChange(int toolType);
    static void HidePopup(QWidget *popup, bool keep, bool force);
    static void TogglePopup(QWidget *popup);
    // The shape button wears the current shape's pictures.
    void ShowCurrentShape();

    IMarkToolBarHost *m_host;
    int m_curToolId = 121;
    int m_curBtnId = 121;
    QRect m_barRect;
    QRect m_handleRect;
    bool m_handleRectSet = false;
    bool m_collapsed = false;
    QString m_xmlPath;
    QPoint m_pos;
    // Skin pictures.
    std::unique_ptr<QPixmap> m_mid;
    std::unique_ptr<QPixmap> m_leftUp;
    std::unique_ptr<QPixmap> m_leftDn;
    std::unique_ptr<QPixmap> m_up;
    std::unique_ptr<QPixmap> m_down;
    std::unique_ptr<QPixmap> m_rightUp;
    std::unique_ptr<QPixmap> m_rightDn;
    std::unique_ptr<QPixmap> m_left;
    std::unique_ptr<QPixmap> m_right;
    std::unique_ptr<QPixmap> m_handle;
    std::unique_ptr<QPixmap> m_menuAdd;
    // Pop-ups, parentless windows the palette owns.
    std::unique_ptr<QColorSet> m_colorSet;
    std::unique_ptr<QSetOpcity> m_opcitySet;
    std::unique_ptr<QLineThickWidget> m_lineThick;
    std::unique_ptr<QLinesStyleWidget> m_lineStyle;
    std::unique_ptr<QGeometryWidget> m_geometry;
    std::unique_ptr<QCurtain> m_curtain;
};
