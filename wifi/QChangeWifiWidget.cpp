#include "QChangeWifiWidget.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QVirBtton.h"
#include "QVirEdit.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "WindowShape.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <climits>
#include <iterator>

namespace {
// The panel's buttons: the sixth section of the Wi-Fi program's toolbar layout.
constexpr int kButtonsSection = 5;
int T(double v) { return int(v); }
// Room each side of a button's caption, clear of the button's frame (at scale 1).
constexpr int kCaptionGap = 4;
// By status, in the order of the enum.
constexpr const char *kStatusTexts[] = {"STRING_ChandedWifiName", "STRING_ChandedWifiPass", "STRING_WifiNameNoNull",
                                        "STRING_WifiPassless",    "STRING_SendFaild",       "STRING_DeletePassword"};
static_assert(std::size(kStatusTexts) == QChangeWifiWidget::StatusCount);
// The row each status is written in, in the order of the enum.
constexpr QChangeWifiWidget::BoxId kStatusRows[] = {QChangeWifiWidget::NameBox, QChangeWifiWidget::PassBox,
                                                    QChangeWifiWidget::NameBox, QChangeWifiWidget::PassBox,
                                                    QChangeWifiWidget::NameBox, QChangeWifiWidget::PassBox};
static_assert(std::size(kStatusRows) == QChangeWifiWidget::StatusCount);
}

QChangeWifiWidget::QChangeWifiWidget(const QString &name, const QString &password, QWidget *parent)
    : NumberEntryPanel(parent, QSize(360, 150), kButtonsSection, Qt::FramelessWindowHint)
    , m_name(name)
    , m_password(password)
{
    const double s = GetScaleFactor();
    // A caption wider than its column widens the panel; what lies right of it moves along.
    const QFontMetrics metrics(font());
    int widest = T(50 * s);
    for (const char *id : {"STRING_WifiName", "STRING_WifiPass"})
        widest = std::max(widest, metrics.horizontalAdvance(GetLangString(QString::fromLatin1(id))) + T(2 * s));
    Widen(widest - T(50 * s), T(60 * s));
    m_nameLabel = QRect(T(10 * s), T(40 * s), widest, T(20 * s));
    m_passLabel = QRect(T(10 * s), T(70 * s), widest, T(20 * s));
    FitCaptions();
    // The status texts stand right of the send buttons; the panel is as wide as the longest
    // and holds every button, its close button staying in the corner.
    int needed = 0;
    for (const char *id : kStatusTexts)
        needed = std::max(needed, StatusLeft() + metrics.horizontalAdvance(GetLangString(QString::fromLatin1(id))) +
                                      T(30 * s));
    const QVirBtton *close = Button(CommandIds::WifiClose);
    for (const QVirBtton *b : Buttons())
        if (b != close)
            needed = std::max(needed, b->GetRect().right() + 1 + T(10 * s));
    Widen(std::max(0, needed - width()), close ? close->GetRect().left() : width());
    AddCaption(m_nameLabel, QStringLiteral("STRING_WifiName"));
    AddCaption(m_passLabel, QStringLiteral("STRING_WifiPass"));
    auto boxBeside = [s](QRect label) {
        return QRect(label.right() + T(5 * s), label.top(), T(100 * s), label.height());
    };
    AddTextBox(boxBeside(m_nameLabel), NameBox, m_name);
    AddTextBox(boxBeside(m_passLabel), PassBox, QString());
    Edit(PassBox)->SetMasked(true);
    // Set after masking, so the text is never measured or drawn in clear.
    if (!m_password.isEmpty())
        Edit(PassBox)->SetText(m_password);
    // A window of its own: only what it paints exists on screen, so no corner or edge that the
    // frame leaves unpainted shows black where no compositor runs.
    new WindowShape(this);
}

void QChangeWifiWidget::FitCaptions()
{
    // Each caption at the captions' normal size, clear of its button's frame, whose border is
    // stretched with the button to a twentieth of its width each side: a button too narrow for
    // it grows to the right, and what stands right of it on its row moves along.
    const int gap = T(kCaptionGap * GetScaleFactor());
    for (QVirBtton *b : Buttons()) {
        if (b->GetNormalPixmap())
            continue; // a picture, no caption
        const QString text = GetLangString(b->GetCaption());
        const int inside = QFontMetrics(QVirBtton::CaptionFont(text, INT_MAX)).horizontalAdvance(text) + 2 * gap;
        const int needed = (inside * 10 + 8) / 9;
        const QRect r = b->GetRect();
        const int extra = needed - r.width();
        if (extra <= 0)
            continue;
        for (QVirBtton *other : Buttons()) {
            const QRect o = other->GetRect();
            if (other != b && o.left() > r.left() && o.top() <= r.bottom() && o.bottom() >= r.top())
                other->SetRect(o.translated(extra, 0));
        }
        b->SetRect(r.adjusted(0, 0, extra, 0));
    }
}

void QChangeWifiWidget::MoveToCentreOf(const QRect &r)
{
    move((r.width() - width()) / 2, (r.height() - height()) / 2);
}

void QChangeWifiWidget::ClearPassword()
{
    if (QVirEdit *box = Edit(PassBox))
        box->SetText(QString());
    m_password.clear();
}

void QChangeWifiWidget::StoreText(int id, const QString &text)
{
    if (id == NameBox)
        m_name = text;
    else if (id == PassBox)
        m_password = text;
}

void QChangeWifiWidget::Command(int uID)
{
    using namespace CommandIds;
    switch (uID) {
    case WifiSendName:
    case WifiSendPass:
    case WifiRemovePass:
    case WifiReboot:
        emit Rebootwifi(uID);
        break;
    case WifiClose:
        ClearFlags();
        hide();
        break;
    default:
        break;
    }
}

void QChangeWifiWidget::SetFlag(Status s, bool on)
{
    m_flags[s] = on;
    if (on)
        m_setAt[s] = ++m_sets;
}

QChangeWifiWidget::Status QChangeWifiWidget::ShownStatus(BoxId row) const
{
    Status shown = StatusCount;
    for (int s = 0; s < StatusCount; ++s)
        if (kStatusRows[s] == row && m_flags[s] && (shown == StatusCount || m_setAt[s] > m_setAt[shown]))
            shown = Status(s);
    return shown;
}

int QChangeWifiWidget::StatusLeft() const
{
    // As far right of the send buttons as the layout puts them, when captions widened them.
    const double s = GetScaleFactor();
    int left = m_nameLabel.right() + T(170 * s);
    for (int id : {CommandIds::WifiSendName, CommandIds::WifiSendPass})
        if (const QVirBtton *send = Button(id))
            left = std::max(left, send->GetRect().right() + T(10 * s));
    return left;
}

void QChangeWifiWidget::PaintStatus(QPainter &painter)
{
    // Each row its newest status: two of one row would draw over each other.
    const int x0 = StatusLeft();
    painter.setPen(SkinAlertColor());
    for (BoxId row : {NameBox, PassBox}) {
        const Status shown = ShownStatus(row);
        if (shown == StatusCount)
            continue;
        const QRect &label = LabelRect(row);
        painter.drawText(QRect(x0, label.top(), rect().right() - x0, label.height()),
                         Qt::AlignLeft | Qt::AlignVCenter, GetLangString(QString::fromLatin1(kStatusTexts[shown])));
    }
}
