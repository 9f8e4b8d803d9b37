/*
 * Turns forwarded mouse positions into a state and paints from it: 0 normal, 2 down, 3 hovered, 4
 * disabled. A press or move inside a visible, enabled button calls back the owner, which can
 * rewrite states through SetState before the repaint request. Whether a normal picture exists
 * decides the look: without one, a stock image carries the translated caption; with one, the
 * caption is only handed on as tip text.
 */
#include "QVirBtton.h"

#include "IBtEvent.h"
#include "LangPackage.h"
#include "ResourcePixmap.h"
#include "ScreenMetrics.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>

#include <algorithm>
#include <cmath>

namespace {
const QString kImageDir = QStringLiteral(":res/UI/resource/UI/image/");

std::unique_ptr<QPixmap> LoadIfPath(const QString &path)
{
    // An empty path means no picture, which the drawing code answers with a fallback.
    if (path.isEmpty())
        return nullptr;
    return LoadPixmap(path);
}
} // namespace

QVirBtton::QVirBtton() = default;
QVirBtton::~QVirBtton() = default;

bool QVirBtton::Create(QString caption, QRect rect, int uID)
{
    m_caption = caption;
    m_rect = rect;
    m_uID = uID;
    return true;
}

void QVirBtton::SetPicture(QString picN, QString picDn, QString picOver, QString picDis)
{
    m_picN = LoadIfPath(picN);
    m_picDn = LoadIfPath(picDn);
    m_picOver = LoadIfPath(picOver);
    m_picDis = LoadIfPath(picDis);
}

void QVirBtton::SetCaption(QString caption) { m_caption = caption; }

void QVirBtton::SetEventHandler(IBtEvent *owner, bool set) { m_owner = set ? owner : nullptr; }

void QVirBtton::SetState(int state)
{
    m_state = state;
    // A press that has begun is forgotten here, so a later MouseRelease returns false.
    m_pressed = false;
    m_hover = false;
}

void QVirBtton::SetEnable(bool on)
{
    m_enabled = on;
    // Enabling always goes back to normal, even from down or hovered.
    m_state = on ? 0 : 4;
}

void QVirBtton::SetVisible(bool on) { m_visible = on; }

// Passing null brings back the captioned look.
void QVirBtton::SetNormalPixmap(QPixmap *pic) { m_picN.reset(pic); }

bool QVirBtton::Contains(QPoint pt) { return m_rect.contains(pt); }

bool QVirBtton::MousePress(QPoint pt)
{
    if (!m_visible || !m_enabled || !Contains(pt))
        return false;
    // Without an owner the press is still consumed, but the state stays as it was.
    if (!m_owner)
        return true;
    // The owner's state rules run between the button's own steps.
    m_state = 2;
    // Set before OnBtState, so a SetState call made there has the last word. The click comes last,
    // after the new look has been requested.
    m_pressed = true;
    m_owner->OnBtState(m_uID);
    m_owner->OnRepaint();
    m_owner->OnBtClick(m_uID);
    return true;
}

bool QVirBtton::MouseMove(QPoint pt)
{
    // A move outside changes nothing, so a hovered button stays in state 3 until SetState or
    // SetEnable resets it.
    if (!m_visible || !Contains(pt) || !m_enabled)
        return false;
    if (m_owner) {
        m_hover = true;
        m_owner->OnBtState(m_uID);
        // Set after OnBtState, unlike in MousePress, so hovering wins over whatever state the
        // owner has just given this button.
        m_state = 3;
        m_owner->OnRepaint();
    }
    return true;
}

bool QVirBtton::MouseRelease(QPoint pt)
{
    if (!m_visible || !m_enabled || !Contains(pt) || !m_pressed)
        return false;
    if (m_owner)
        m_pressed = false;
    return true;
}

void QVirBtton::DrawCentred(QPainter *painter, const QPixmap &pic) const
{
    // The picture is scaled and the spare room split evenly: a 20-pixel picture at scale 1.5 in a
    // 40-pixel button leaves dx = 10, so it starts 5 pixels in and is 30 wide. A picture too wide
    // for the button is squeezed into its rectangle instead.
    const double s = GetScaleFactor();
    const int dx = static_cast<int>(m_rect.width() - s * pic.width());
    const int dy = static_cast<int>(m_rect.height() - s * pic.height());
    if (dx >= 0)
        painter->drawPixmap(QRect(m_rect.left() + dx / 2, m_rect.top() + dy / 2,
                                  m_rect.width() - dx, m_rect.height() - dy),
                            pic);
    else
        painter->drawPixmap(m_rect, pic);
}

void QVirBtton::DrawState(QPainter *painter, const QPixmap *own, QPixmap *background, bool widen)
{
    // A picture made for the state fills the button and replaces the background; otherwise the
    // normal picture is centred over the owner's background. m_picN must not be null here, which
    // Draw ensures by returning earlier without it.
    if (own) {
        painter->drawPixmap(m_rect, *own);
        return;
    }
    if (background)
        painter->drawPixmap(QRect(m_rect.left(), m_rect.top(), m_rect.width() + (widen ? 1 : 0),
                                  m_rect.height()),
                            *background);
    DrawCentred(painter, *m_picN);
}

QFont QVirBtton::CaptionFont(const QString &text, int width)
{
    // Arial 10 points on the 96-dpi design screen, in pixels so that it grows and shrinks
    // with the button, whatever the desktop's font resolution.
    QFont font(QStringLiteral("Arial"));
    font.setWeight(QFont::Normal);
    const int designPixels = std::max(1, int(std::lround(10 * 96 / 72.0 * GetScaleFactor())));
    font.setPixelSize(designPixels);
    // A caption longer than its button (a long translation) is made smaller, never cut.
    const int room = width - 4;
    const int needed = QFontMetrics(font).horizontalAdvance(text);
    // At scale 1 the size is 13 pixels; a text needing 78 pixels in a button 64 wide has room for
    // 60, giving 13 * 60 / 78 = 10. Shrinking stops at 6 pixels.
    if (needed > room && room > 0)
        font.setPixelSize(std::max(6, designPixels * room / needed));
    return font;
}

void QVirBtton::Draw(QPainter *painter)
{
    if (!m_visible)
        return;
    painter->setRenderHint(QPainter::Antialiasing, true);

    if (!m_picN) {
        QString bk;
        switch (m_state) {
        case 0: bk = QStringLiteral("mouseNotOver.png"); break;
        case 2:
        case 3: bk = QStringLiteral("mouseOver1.png"); break;
        case 4: bk = QStringLiteral("mouseDown.png"); break;
        default: break;
        }
        // A state without a stock image still gets its caption.
        if (!bk.isEmpty()) {
            const QPixmap pm = CachedPixmap(kImageDir + bk);
            if (!pm.isNull())
                painter->drawPixmap(m_rect, pm);
        }
        painter->setPen(QPen(QColor(255, 255, 255, 255), 1));
        const QString text = GetLangString(m_caption);
        painter->setFont(CaptionFont(text, m_rect.width()));
        painter->drawText(m_rect, Qt::AlignHCenter | Qt::AlignVCenter, text);
        return;
    }

    IBtEvent *owner = m_owner;
    switch (m_state) {
    case 0: {
        QPixmap *bk = owner ? owner->GetNormalBkPic(m_index) : nullptr;
        if (bk)
            painter->drawPixmap(m_rect, *bk);
        DrawCentred(painter, *m_picN);
        break;
    }
    case 2:
        DrawState(painter, m_picDn.get(), owner ? owner->GetDownBkPic(m_index) : nullptr, true);
        break;
    case 3:
        DrawState(painter, m_picOver.get(), owner ? owner->GetOverBkPic(m_index) : nullptr, true);
        // Asked for at each paint while hovered, so the handler must cope with repeated calls.
        if (owner)
            owner->OnBtTip(m_uID, m_caption, m_rect.center(), m_rect);
        break;
    case 4:
        DrawState(painter, m_picDis.get(), owner ? owner->GetDisBkPic(m_index) : nullptr, true);
        break;
    default:
        break;
    }
}
