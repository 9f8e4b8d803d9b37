#include "QSplitPicWidget.h"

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

namespace {
int T(double v) { return static_cast<int>(v); }
// The layout file's section of this panel, counted among the root's child nodes.
constexpr int kButtonSection = 4;
} // namespace

QSplitPicWidget::QSplitPicWidget(QWidget *parent)
    : QWidget(parent)
{
    const double s = GetScaleFactor();
    m_panelRect = QRect(0, 0, T(300 * s), T(150 * s));
    m_captionRects[0] = QRect(T(40 * s), T(40 * s), T(80 * s), T(20 * s));
    m_captionRects[1] = QRect(T(40 * s), T(70 * s), T(80 * s), T(20 * s));

    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    resize(m_panelRect.size());
    if (parent)
        move((parent->width() - width()) / 2, (parent->height() - height()) / 2);
    setMouseTracking(true);

    using namespace ToolbarLayout;
    if (const auto entries = ReadSection(kToolBarsPath, QStringLiteral("ToolBars"), kButtonSection, Nesting::Direct)) {
        for (const Entry &e : *entries) {
            auto b = std::make_unique<QVirBtton>();
            b->Create(e.caption, PlainRect(m_panelRect, s, e), e.uID);
            b->SetPicture(e.picN, e.picDn, e.picOver, QString());
            b->SetEventHandler(this, true);
            m_buttons.push_back(std::move(b));
        }
    }

    for (int id = 0; id < 2; ++id) {
        const QRect c = m_captionRects[id];
        m_boxes.push_back(std::make_unique<QVirEdit>(this, QRect(c.right() + T(5 * s), c.top(), T(100 * s), c.height()), id));
        m_boxes.back()->SetText(id == 0 ? m_rowsText : m_columnsText);
    }

    m_editor = new QLineEdit(this);
    m_editor->setAttribute(Qt::WA_TranslucentBackground, false);
    m_editor->setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow);
    m_editor->installEventFilter(this);
    m_editor->hide();
    connect(m_editor, &QLineEdit::textChanged, this, &QSplitPicWidget::OnChangTextFun);
}

QSplitPicWidget::~QSplitPicWidget() = default;

QVirEdit *QSplitPicWidget::box(int id) const
{
    return id >= 0 && id < int(m_boxes.size()) ? m_boxes[id].get() : nullptr;
}

QVirBtton *QSplitPicWidget::button(int uID) const
{
    for (const auto &b : m_buttons)
        if (b->GetID() == uID)
            return b.get();
    return nullptr;
}

void QSplitPicWidget::ClearBoxes()
{
    {
        const QSignalBlocker block(m_editor);
        m_editor->clear();
    }
    for (const auto &b : m_boxes)
        b->SetText(QString());
    m_rowsText.clear();
    m_columnsText.clear();
    update();
}

void QSplitPicWidget::OnRepaint() { repaint(); }

void QSplitPicWidget::OnBtState(int)
{
    for (const auto &b : m_buttons)
        b->SetState(0);
}

void QSplitPicWidget::OnBtClick(int uID) { emit pastBtnClick(uID); }

void QSplitPicWidget::OnTextChanged(int id, QString text)
{
    if (id == 0)
        m_rowsText = text;
    else if (id == 1)
        m_columnsText = text;
}

void QSplitPicWidget::OnTextFocus(int id) { m_focusedBox = id; }

void QSplitPicWidget::OnTextFocusUpdate(int id)
{
    for (const auto &b : m_boxes)
        b->SetCaret(b->GetId() == m_focusedBox);
}

void QSplitPicWidget::OnChangTextFun(QString)
{
    const QString text = m_editor->text();
    if (text.isEmpty())
        return;
    QVirEdit *focused = box(m_focusedBox);
    if (!focused)
        return;
    if (IsDigitString(text)) {
        focused->SetText(text);
        update(focused->GetRect());
        return;
    }
    {
        const QSignalBlocker block(m_editor);
        m_editor->clear();
    }
    UiServices::instance().warning(this, GetLangString(QStringLiteral("STRING_TITLE")),
                                   GetLangString(QStringLiteral("STRING_InputNumber")), QMessageBox::Ok);
}

void QSplitPicWidget::mousePressEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    if (m_focusedBox != -1) {
        const QSignalBlocker block(m_editor);
        m_editor->clear();
        m_editor->hide();
    }
    for (const auto &b : m_boxes) {
        if (b->MousePress(pos)) {
            m_editor->setGeometry(b->GetRect());
            m_editor->show();
            m_editor->setFocus();
            return;
        }
    }
    m_focusedBox = -1;
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
        if ((*it)->MousePress(pos))
            return;
}

void QSplitPicWidget::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
        if ((*it)->MouseRelease(pos))
            return;
}

void QSplitPicWidget::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pos = event->position().toPoint();
    for (auto it = m_buttons.rbegin(); it != m_buttons.rend(); ++it)
        if ((*it)->MouseMove(pos))
            return;
}

void QSplitPicWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawBarFrame(&p, m_panelRect);
    p.setPen(Qt::black);
    p.drawText(m_captionRects[0], Qt::AlignLeft | Qt::AlignVCenter, GetLangString(QStringLiteral("STRING_RowNumber")));
    p.drawText(m_captionRects[1], Qt::AlignLeft | Qt::AlignVCenter, GetLangString(QStringLiteral("STRING_CelNumber")));
    for (const auto &b : m_boxes)
        b->Draw(&p);
    for (const auto &b : m_buttons)
        b->Draw(&p);
}
