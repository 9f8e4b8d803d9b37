#pragma once
// The comparison page's bottom bar: pane sources, delete, zoom, fit, rotation, the
// layouts, import, page snapshot and the lock. It marks the current layout button and
// folds to a handle, telling the page with 901 (folded) and 902 (shown again).
#include "ToolBarWidget.h"

#include <QPixmap>
#include <QWidget>

#include <array>
#include <functional>
#include <map>
#include <memory>

class QContrastToolBar : public ToolBarWidget
{
    Q_OBJECT
public:
    explicit QContrastToolBar(QWidget *parent);
    ~QContrastToolBar() override;

    // The page's new rectangle: the bar stands at its bottom right, unfolded.
    void SetViewRect(QRect r);
    int GetCurBtnID() const { return m_curBtnId; }
    bool IsCollapsed() const { return m_collapsed; }
    QRect GetBarRect() const { return m_barRect; }
    QRect GetHandleRect() const { return m_handleRect; }
    // Where the lock button reads the page's lock.
    void SetLockSource(std::function<bool()> locked) { m_locked = std::move(locked); }
    void SetKeepOnTop(std::function<void()> keep) { m_keepOnTop = std::move(keep); }
    // x of the layout marker for the current layout.
    int MarkerX() const;

    void OnRepaint() override;
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override;
    void DrawBttons(QPainter *painter) override;
    bool LoadXml(QString path) override;

signals:
    void PostVBtCmd(int uBtID);

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;

private:
    enum Skin { Mid, LeftUp, LeftDn, Up, Down, RightUp, RightDn, Left, Right, Handle, Separator, SkinCount };
    int PicW(int i) const { return m_skin[i] ? m_skin[i]->width() : 0; }
    int PicH(int i) const { return m_skin[i] ? m_skin[i]->height() : 0; }
    QSize MainSize() const;

    QRect m_barRect;
    int m_curBtnId = 0;
    int m_layout = 3;
    int m_layoutId = 504;         // the uID of the layout chosen last
    std::map<int, int> m_layoutX; // a button's x in the layout's design space, by uID
    int m_btnTop = 0;
    std::array<std::unique_ptr<QPixmap>, SkinCount> m_skin;
    QRect m_handleRect;
    bool m_handleRectSet = false;
    bool m_collapsed = false;
    std::function<bool()> m_locked;
    std::function<void()> m_keepOnTop;
};
