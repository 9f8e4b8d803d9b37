/*
 * Keeps two lists of windowless buttons, passes pointer positions to them until one accepts, and
 * paints them with the widget's painter. Init must come first: painting needs the owner widget,
 * and the handler is what refreshes the button looks after a press or a lost hover. The looks
 * themselves are decided in OnBtState, which a derived toolbar can override to keep its chosen
 * tool marked.
 */
#include "QVirToolBar.h"

#include "QTitleTip.h"
#include "QVirBtton.h"
#include "ResourcePixmap.h"
#include "ScreenMetrics.h"

#include <QCursor>
#include <QPainter>
#include <QWidget>

#include <algorithm>

QVirToolBar::QVirToolBar() = default;

QVirToolBar::~QVirToolBar()
{
    m_background.reset();
    // The lists hold plain pointers, so the buttons must be deleted here; the tip is left to its
    // parent widget.
    ClearBttons();
}

void QVirToolBar::OnBtState(int)
{
    // The base toolbar knows no chosen tool, so it ignores the id and puts every button back to
    // state 0.
    for (QVirBtton *b : std::as_const(m_buttons))
        b->SetState(0);
    for (QVirBtton *b : std::as_const(m_extraButtons))
        b->SetState(0);
}

void QVirToolBar::Init(QWidget *owner, IBtEvent *handler)
{
    m_owner = owner;
    m_handler = handler;
    // The tip is made once; a later Init changes owner and handler but keeps the first tip. The
    // tip is also the context of the connection, which therefore ends with it.
    if (!m_tip && owner) {
        m_tip = new QTitleTip(owner);
        // The tip learns first that the pointer left: it may rest where no move reaches the bar
        // (on the balloon itself), or on the next button, which then shows its own balloon.
        QObject::connect(m_tip, &QTitleTip::ButtonLeft, m_tip,
                         [this] { HoverAfterTip(m_owner->mapFromGlobal(QCursor::pos())); });
    }
}

static QVirBtton *MakeButton(IBtEvent *owner, const QString &caption, int uID, QRect rect,
                             const QString *pics)
{
    auto *b = new QVirBtton;
    b->Create(caption, rect, uID);
    // A null array leaves the button without pictures. Otherwise it must hold four paths in the
    // order picN, picDn, picOver, picDis.
    if (pics)
        b->SetPicture(pics[0], pics[1], pics[2], pics[3]);
    b->SetEventHandler(owner, true);
    return b;
}

QVirBtton *QVirToolBar::AddBtton(IBtEvent *owner, QString caption, int uID, QRect rect)
{
    m_buttons.append(MakeButton(owner, caption, uID, rect, nullptr));
    // The list keeps ownership; the returned pointer is valid until ClearBttons or the destructor.
    return m_buttons.last();
}

QVirBtton *QVirToolBar::AddBtton(IBtEvent *owner, QString caption, int uID, QRect rect,
                                 QString picN, QString picDn, QString picOver, QString picDis)
{
    const QString pics[4] = {picN, picDn, picOver, picDis};
    m_buttons.append(MakeButton(owner, caption, uID, rect, pics));
    return m_buttons.last();
}

QVirBtton *QVirToolBar::AddExtraBtton(IBtEvent *owner, QString caption, int uID, QRect rect)
{
    m_extraButtons.append(MakeButton(owner, caption, uID, rect, nullptr));
    return m_extraButtons.last();
}

QVirBtton *QVirToolBar::AddExtraBtton(IBtEvent *owner, QString caption, int uID, QRect rect,
                                      QString picN, QString picDn, QString picOver,
                                      QString picDis)
{
    const QString pics[4] = {picN, picDn, picOver, picDis};
    m_extraButtons.append(MakeButton(owner, caption, uID, rect, pics));
    return m_extraButtons.last();
}

void QVirToolBar::DrawBttons(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing, true);
    for (QVirBtton *b : std::as_const(m_buttons))
        b->Draw(painter);
    for (QVirBtton *b : std::as_const(m_extraButtons))
        b->Draw(painter);
}

void QVirToolBar::Draw(QPainter *painter)
{
    if (m_owner)
        DrawBttons(painter);
}

// Later buttons are painted on top, so they take the pointer first.
template <typename F> QVirBtton *QVirToolBar::FirstFromEnd(F &&ask)
{
    // Asking changes a button's own state, so the search stops at the first one that accepts and
    // the rest never see the event.
    for (auto *list : {&m_buttons, &m_extraButtons})
        for (qsizetype i = list->size() - 1; i >= 0; --i)
            if (ask((*list)[i]))
                return (*list)[i];
    return nullptr;
}

bool QVirToolBar::MousePress(QPoint pt)
{
    // Set even when the press hits no button, so IsMouseDown follows the pointer and not the hit.
    m_mouseDown = true;
    QVirBtton *hit = FirstFromEnd([pt](QVirBtton *b) { return b->MousePress(pt); });
    m_pressedID = hit ? hit->GetID() : 0;
    // The button set the looks before its click changed what they show (the chosen tool, shape
    // or toggle): shown again as the click left them, not only at the pointer's next move.
    if (hit && m_handler) {
        m_handler->OnBtState(m_pressedID);
        m_handler->OnRepaint();
    }
    return hit != nullptr;
}

bool QVirToolBar::MouseMove(QPoint pt)
{
    if (FirstFromEnd([pt](QVirBtton *b) { return b->MouseMove(pt); }))
        return true;
    // On the frame or a gap: a hover look left behind would show its balloon at every paint.
    EndHover();
    return false;
}

void QVirToolBar::EndHover()
{
    constexpr int kHover = 3;
    const auto hovered = [](const QList<QVirBtton *> &list) {
        return std::any_of(list.begin(), list.end(), [](const QVirBtton *b) { return b->GetState() == kHover; });
    };
    // This runs at each move over a gap, so it returns early unless a hover look is really left;
    // otherwise every such move would repaint.
    if (!m_handler || !(hovered(m_buttons) || hovered(m_extraButtons)))
        return;
    m_handler->OnBtState(0);
    m_handler->OnRepaint();
}

bool QVirToolBar::MouseRelease(QPoint pt)
{
    m_mouseDown = false;
    // Cleared before the buttons are asked, so a handler called during the release already reads 0
    // from GetPressedID.
    m_pressedID = 0;
    return FirstFromEnd([pt](QVirBtton *b) { return b->MouseRelease(pt); }) != nullptr;
}

bool QVirToolBar::AddSectionBttons(const std::optional<QList<ToolbarLayout::Entry>> &entries,
                                   const std::function<QRect(const ToolbarLayout::Entry &)> &rectOf,
                                   bool withDisabled)
{
    // Only a missing layout fails; an empty list of entries returns true and adds nothing.
    if (!entries)
        return false;
    for (const ToolbarLayout::Entry &e : *entries)
        AddBtton(this, e.caption, e.uID, rectOf(e), e.picN, e.picDn, e.picOver,
                 withDisabled ? e.picDis : QString());
    return true;
}

void QVirToolBar::SetBkPixmap(QString path) { m_background = LoadPixmap(path); }

void QVirToolBar::ClearBttons()
{
    // qDeleteAll frees the buttons but leaves their pointers in the list, so each list is cleared
    // right after. Pointers handed out by AddBtton or FindBtton are dead from here on.
    qDeleteAll(m_buttons);
    m_buttons.clear();
    qDeleteAll(m_extraButtons);
    m_extraButtons.clear();
}

void QVirToolBar::HideAllBttons()
{
    // Hidden buttons stay in their lists, so list positions and FindBtton keep working.
    for (QVirBtton *b : std::as_const(m_buttons))
        b->SetVisible(false);
    for (QVirBtton *b : std::as_const(m_extraButtons))
        b->SetVisible(false);
}

QVirBtton *QVirToolBar::FindBtton(int uID)
{
    // With a duplicate id the earliest match wins, and m_buttons is searched before
    // m_extraButtons.
    for (auto *list : {&m_buttons, &m_extraButtons})
        for (QVirBtton *b : std::as_const(*list))
            if (b->GetID() == uID)
                return b;
    return nullptr;
}

void QVirToolBar::SetBttonVisible(int uID, bool on)
{
    if (QVirBtton *b = FindBtton(uID))
        b->SetVisible(on);
}

void QVirToolBar::MoveBtton(int uID, QRect rect)
{
    if (QVirBtton *b = FindBtton(uID))
        b->SetRect(rect);
}

QRect QVirToolBar::GetBttonRect(int uID)
{
    QVirBtton *b = FindBtton(uID);
    // An unknown id gives a null rectangle, which callers can tell by isNull().
    return b ? b->GetRect() : QRect();
}
