#pragma once

#include "IBtEvent.h"
#include "ToolbarLayout.h"

#include <QList>
#include <QPixmap>
#include <QRect>

#include <functional>
#include <memory>
#include <optional>

class QPainter;
class QTitleTip;
class QVirBtton;
class QWidget;

// Mixin that turns a widget into a toolbar of windowless buttons: it owns
// the buttons and the balloon tip, dispatches the pointer positions the
// widget forwards and paints the buttons with the widget's painter.
class QVirToolBar : public IBtEvent
{
public:
    QVirToolBar();
    virtual ~QVirToolBar();
    QVirToolBar(const QVirToolBar &) = delete;
    QVirToolBar &operator=(const QVirToolBar &) = delete;

    void OnRepaint() override {}
    void OnBtState(int uID) override;
    void OnBtClick(int uID) override {}
    void OnBtTip(int uID, QString caption, QPoint pos, QRect rect) override {}

    virtual void DrawBttons(QPainter *painter);
    virtual bool MousePress(QPoint pt);
    virtual bool MouseMove(QPoint pt);
    virtual bool MouseRelease(QPoint pt);
    virtual bool LoadXml(QString path) { return false; }
    virtual void Draw(QPainter *painter);
    // The pointer is on no button: a button still in its hover look takes the state the
    // toolbar's rules give it and the toolbar repaints. Nothing happens when none is hovered.
    void EndHover();
    // The balloon hid because the pointer left its button for pt (the owner's coordinates):
    // the button there, if any, takes the hover look and shows its own balloon at the repaint.
    virtual void HoverAfterTip(QPoint pt) { MouseMove(pt); }

    void Init(QWidget *owner, IBtEvent *handler);
    QVirBtton *AddBtton(IBtEvent *owner, QString caption, int uID, QRect rect);
    QVirBtton *AddBtton(IBtEvent *owner, QString caption, int uID, QRect rect, QString picN,
                        QString picDn, QString picOver, QString picDis);
    QVirBtton *AddExtraBtton(IBtEvent *owner, QString caption, int uID, QRect rect);
    QVirBtton *AddExtraBtton(IBtEvent *owner, QString caption, int uID, QRect rect, QString picN,
                             QString picDn, QString picOver, QString picDis);
    // The common body of the LoadXml overrides: one button per entry, the
    // toolbar as owner, placed by rectOf. A layout that could not be read
    // gives false and no button.
    bool AddSectionBttons(const std::optional<QList<ToolbarLayout::Entry>> &entries,
                          const std::function<QRect(const ToolbarLayout::Entry &)> &rectOf,
                          bool withDisabled);
    void SetBkPixmap(QString path);
    void ClearBttons();
    void HideAllBttons();
    void SetBttonVisible(int uID, bool on);
    void MoveBtton(int uID, QRect rect);
    QRect GetBttonRect(int uID);
    QVirBtton *FindBtton(int uID);
    int GetPressedID() const { return m_pressedID; }
    bool IsMouseDown() const { return m_mouseDown; }

    const QList<QVirBtton *> &Bttons() const { return m_buttons; }
    QTitleTip *GetTip() const { return m_tip; }
    void SetRect(QRect rect) { m_rect = rect; }
    QRect GetRect() const { return m_rect; }

protected:
    IBtEvent *m_handler = nullptr;
    QList<QVirBtton *> m_buttons;      // owned
    QList<QVirBtton *> m_extraButtons; // owned
    QTitleTip *m_tip = nullptr;        // child of the owner widget
    QWidget *m_owner = nullptr;
    std::unique_ptr<QPixmap> m_background;
    QRect m_rect;
    bool m_mouseDown = false;
    int m_pressedID = 0;

private:
    template <typename F> QVirBtton *FirstFromEnd(F &&ask);
};
