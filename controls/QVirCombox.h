/*
 * Declares a box that holds a text, its items and an open flag, owns a QVirList, and implements
 * IListEvent, the interface through which such a list reports a chosen row or asks for a repaint.
 */
#pragma once

#include "IListEvent.h"

#include <QRect>
#include <QStringList>

#include <memory>

class ITextEvent;
class QPainter;
class QVirList;

// A windowless drop-down box; its selection reaches the owner as a text
// change.
class QVirCombox : public IListEvent
{
public:
    QVirCombox(ITextEvent *owner, QStringList items, QRect rect, int itemHeight, int id);
    // QVirList is only forward-declared here, so the destructor needs a body where that type is
    // complete.
    virtual ~QVirCombox();

    void OnRepaint() override;
    void OnListSelect(int index) override;
    virtual void Draw(QPainter *painter);
    virtual bool MousePress(QPoint pt);
    virtual bool MouseMove(QPoint pt);
    virtual bool MouseRelease(QPoint pt);

    // Stores the text only; the owner is not told.
    void SetText(QString text) { m_text = text; }
    QString GetText() const { return m_text; }
    void SetItems(QStringList items);
    void Toggle();
    bool IsOpen() const { return m_open; }
    QVirList *GetList() const { return m_list.get(); }

private:
    bool m_open = false;
    int m_id;
    QRect m_rect;
    std::unique_ptr<QVirList> m_list;
    QString m_text;
    ITextEvent *m_owner;
    int m_itemHeight;
    QStringList m_items;
};
