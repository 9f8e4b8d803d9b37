/*
 * Turns clicks and typing into calls to a derived panel's StoreText and Command. A press on a box
 * puts the hidden line edit over it, and m_focusId, stored by OnTextFocus, then names the box that
 * typed text goes to. OnChangTextFun checks each change with AcceptsText and hands accepted text
 * to that box; the OnTextChanged callback ends in StoreText. Buttons come from the layout section
 * during construction, while boxes and captions are added afterwards by the derived class. Mouse
 * events are offered to the buttons one at a time until one takes them.
 */
#include "NumberEntryPanel.h"

#include "BoxPlacement.h"
#include "FileHelpers.h"
#include "LangPackage.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"
#include "UiServices.h"

#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

NumberEntryPanel::NumberEntryPanel(QWidget *parent, QSize baseSize, int section)
    : NumberEntryPanel(parent, baseSize, section,
                       Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SubWindow)
{
}

NumberEntryPanel::NumberEntryPanel(QWidget *parent, QSize baseSize, int section, Qt::WindowFlags flags)
    : QWidget(parent, flags)
{
    const double s = GetScaleFactor();
    // The base size is scaled and cut to whole pixels: 300 by 200 at scale 1.5 gives 450 by 300.
    // LoadButtons places the buttons within this rectangle, so it must be set first.
    m_panelRect = QRect(0, 0, int(baseSize.width() * s), int(baseSize.height() * s));
    setAttribute(Qt::WA_TranslucentBackground);
    resize(m_panelRect.size());
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    setMouseTracking(true);
    // Centred panels may lie under the floating toolbars on small screens.
    new BoxPlacement(this);
    LoadButtons(section);

    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setAttribute(Qt::WA_TranslucentBackground, false);
    m_lineEdit->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    m_lineEdit->hide();
    connect(m_lineEdit, &QLineEdit::textChanged, this, &NumberEntryPanel::OnChangTextFun);
}

NumberEntryPanel::~NumberEntryPanel()
{
    // The lists don't free what they point to, so it is done here; the line edit is a child widget
    // and goes with the QWidget base.
    qDeleteAll(m_buttons);
    qDeleteAll(m_edits);
}

void NumberEntryPanel::LoadButtons(int section)
{
    const double s = GetScaleFactor();
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), section,
                                                    ToolbarLayout::Nesting::Direct);
    // Without a section to read, the panel simply has no buttons, and Button returns null for
    // every id.
    if (!entries)
        return;
    for (const ToolbarLayout::Entry &e : *entries) {
        if (!e.isElement)
            continue;
        auto *b = new QVirBtton();
        b->Create(e.caption, ToolbarLayout::PlainRect(m_panelRect, s, e), e.uID);
        b->SetPicture(e.picN, e.picDn, e.picOver, QString());
        b->SetEventHandler(this, true);
        m_buttons.append(b);
    }
}

void NumberEntryPanel::AddTextBox(QRect box, int id, const QString &text)
{
    auto *edit = new QVirEdit(this, box, id);
    m_edits.append(edit);
    // The owner already holds this text: storing it again changes nothing.
    if (!text.isEmpty())
        edit->SetText(text);
}

void NumberEntryPanel::AddCaption(QRect rect, const QString &textId)
{
    m_captions.push_back({rect, textId});
}

// Only buttons move, and the panel's own position stays. Widen(40, 100) shifts a button whose left
// edge is at 100 to 140, while one at 99 keeps its place.
void NumberEntryPanel::Widen(int extra, int x)
{
    m_panelRect.setWidth(m_panelRect.width() + extra);
    resize(m_panelRect.size());
    for (QVirBtton *b : m_buttons)
        if (b->GetRect().left() >= x)
            b->SetRect(b->GetRect().translated(extra, 0));
}

QVirEdit *NumberEntryPanel::Edit(int id) const
{
    for (QVirEdit *e : m_edits)
        if (e->GetId() == id)
            return e;
    return nullptr;
}

QVirBtton *NumberEntryPanel::Button(int uID) const
{
    for (QVirBtton *b : m_buttons)
        if (b->GetID() == uID)
            return b;
    return nullptr;
}

void NumberEntryPanel::OnBtState(int)
{
    for (QVirBtton *b : m_buttons)
        b->SetState(0);
}

void NumberEntryPanel::OnTextFocusUpdate(int)
{
    // The id passed in is ignored: the caret follows m_focusId, so OnTextFocus has to store the
    // new id before this runs.
    for (QVirEdit *e : m_edits)
        e->SetCaret(e->GetId() == m_focusId);
}

void NumberEntryPanel::OnChangTextFun(QString)
{
    const QString t = m_lineEdit->text();
    // Clearing the line edit from code also lands here. Stopping at empty text lets the box keep
    // its value when a mouse press or a refused entry empties the editor.
    if (t.isEmpty())
        return;
    QVirEdit *box = Edit(m_focusId);
    if (!box)
        return;
    if (AcceptsText(t)) {
        box->SetText(t);
        update(box->GetRect());
        return;
    }
    // The whole entry is dropped; the box keeps its last value.
    m_lineEdit->setText(QString());
    UiServices::instance().warning(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                   GetLangString(QStringLiteral("STRING_InputNumber")));
}

bool NumberEntryPanel::AcceptsText(const QString &text) const
{
    return IsDigitString(text);
}

void NumberEntryPanel::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_focusId != -1) {
        m_lineEdit->clear();
        m_lineEdit->hide();
    }
    for (QVirEdit *e : m_edits) {
        if (e->MousePress(pos)) {
            m_lineEdit->setEchoMode(e->IsMasked() ? QLineEdit::Password : QLineEdit::Normal);
            m_lineEdit->setGeometry(e->GetRect());
            m_lineEdit->show();
            m_lineEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    // No box took the press, so typed text has no target until one is clicked again.
    m_focusId = -1;
    // Buttons are painted first to last, so the last one lies on top and is asked first.
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i)
        if (m_buttons[i]->MousePress(pos))
            break;
}

void NumberEntryPanel::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i)
        if (m_buttons[i]->MouseRelease(pos))
            break;
}

void NumberEntryPanel::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (int i = int(m_buttons.size()) - 1; i >= 0; --i)
        if (m_buttons[i]->MouseMove(pos))
            break;
}

void NumberEntryPanel::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    // Light on the dark skin, as every other panel writes.
    painter.setPen(SkinTextColor());
    for (const Caption &c : m_captions)
        painter.drawText(c.rect, Qt::AlignLeft | Qt::AlignVCenter, GetLangString(c.textId));
    PaintStatus(painter);
    // The captions' light pen is still set at this point, so the boxes are given black.
    painter.setPen(Qt::black);
    for (QVirEdit *e : m_edits)
        e->Draw(&painter);
    for (QVirBtton *b : m_buttons)
        b->Draw(&painter);
}
