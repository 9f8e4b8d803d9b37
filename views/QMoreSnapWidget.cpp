#include "QMoreSnapWidget.h"

#include "FileHelpers.h"
#include "ICommandSink.h"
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

QMoreSnapWidget::QMoreSnapWidget(QWidget *parent, ICommandSink *sink)
    : QWidget(parent)
    , m_sink(sink)
{
    const double s = GetScaleFactor();
    m_panelRect = QRect(0, 0, int(300 * s), int(150 * s));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::SubWindow);
    resize(m_panelRect.size());
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    setMouseTracking(true);
    LoadButtons();
    m_intervalCaptionRect = QRect(int(30 * s), int(40 * s), int(80 * s), int(20 * s));
    m_countCaptionRect = QRect(int(30 * s), int(70 * s), int(80 * s), int(20 * s));
    AddTextBox(m_intervalCaptionRect, 0);
    AddTextBox(m_countCaptionRect, 1);
    m_focusId = -1;
    m_lineEdit = new QLineEdit(this);
    m_lineEdit->setAttribute(Qt::WA_TranslucentBackground, false);
    m_lineEdit->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    m_lineEdit->hide();
    connect(m_lineEdit, &QLineEdit::textChanged, this, &QMoreSnapWidget::OnChangTextFun);
}

QMoreSnapWidget::~QMoreSnapWidget()
{
    delete m_lineEdit;
    qDeleteAll(m_buttons);
    qDeleteAll(m_edits);
}

void QMoreSnapWidget::LoadButtons()
{
    const auto entries = ToolbarLayout::ReadSection(ToolbarLayout::kToolBarsPath, QStringLiteral("ToolBars"), 4,
                                                    ToolbarLayout::Nesting::Direct);
    if (!entries)
        return;
    const double s = GetScaleFactor();
    for (const ToolbarLayout::Entry &e : *entries) {
        if (!e.isElement)
            continue;
        auto *b = new QVirBtton;
        b->Create(e.caption, ToolbarLayout::PlainRect(m_panelRect, s, e), e.uID);
        b->SetPicture(e.picN, e.picDn, e.picOver, QString());
        b->SetEventHandler(this, true);
        m_buttons.append(b);
    }
}

void QMoreSnapWidget::AddTextBox(QRect c, int id)
{
    const double s = GetScaleFactor();
    QRect box(int(c.right() + 5 * s), c.top(), int(60 * s), c.height());
    if (id == 0 || id == 1)
        box.setWidth(int(100 * s));
    auto *edit = new QVirEdit(this, box, id);
    // The box shows the kept text; the echo back into it changes nothing.
    edit->SetText(id == 0 ? m_intervalText : m_countText);
    m_edits.append(edit);
}

void QMoreSnapWidget::OnRepaint()
{
    repaint();
}

void QMoreSnapWidget::OnBtState(int)
{
    for (QVirBtton *b : m_buttons)
        b->SetState(0);
}

void QMoreSnapWidget::OnBtClick(int uID)
{
    if (m_sink)
        m_sink->HandleBtnInd(uID);
}

void QMoreSnapWidget::OnTextChanged(int id, QString text)
{
    if (id == 0)
        m_intervalText = text;
    else if (id == 1)
        m_countText = text;
}

void QMoreSnapWidget::OnTextFocus(int id)
{
    m_focusId = id;
}

void QMoreSnapWidget::OnTextFocusUpdate(int)
{
    for (QVirEdit *e : m_edits)
        e->SetCaret(e->GetId() == m_focusId);
}

void QMoreSnapWidget::OnChangTextFun(QString)
{
    const QString t = m_lineEdit->text();
    if (t.isEmpty())
        return;
    QVirEdit *box = nullptr;
    for (QVirEdit *e : m_edits)
        if (e->GetId() == m_focusId)
            box = e;
    if (!box)
        return;
    if (IsDigitString(t)) {
        box->SetText(t);
        repaint(box->GetRect());
        return;
    }
    // The whole entry goes; the box keeps its last value.
    m_lineEdit->setText(QString());
    UiServices::instance().warning(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                   GetLangString(QStringLiteral("STRING_InputNumber")));
}

void QMoreSnapWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (m_focusId != -1) {
        m_lineEdit->clear();
        m_lineEdit->hide();
    }
    for (QVirEdit *e : m_edits) {
        if (e->MousePress(pt)) {
            m_lineEdit->setGeometry(e->GetRect());
            m_lineEdit->show();
            m_lineEdit->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
    m_focusId = -1;
    for (int i = m_buttons.size() - 1; i >= 0; --i)
        if (m_buttons[i]->MousePress(pt))
            return;
}

void QMoreSnapWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    for (int i = m_buttons.size() - 1; i >= 0; --i)
        if (m_buttons[i]->MouseRelease(pt))
            return;
}

void QMoreSnapWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    for (int i = m_buttons.size() - 1; i >= 0; --i)
        if (m_buttons[i]->MouseMove(pt))
            return;
}

void QMoreSnapWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.drawText(m_intervalCaptionRect, Qt::AlignLeft | Qt::AlignVCenter,
                     GetLangString(QStringLiteral("STRING_IntialTimer")));
    painter.drawText(m_countCaptionRect, Qt::AlignLeft | Qt::AlignVCenter,
                     GetLangString(QStringLiteral("STRING_SnapNo")));
    painter.setPen(Qt::black);
    for (QVirEdit *e : m_edits)
        e->Draw(&painter);
    for (QVirBtton *b : m_buttons)
        b->Draw(&painter);
}
