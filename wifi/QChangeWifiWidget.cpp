#include "QChangeWifiWidget.h"

#include "CommandIds.h"
#include "LangPackage.h"
#include "QVirEdit.h"
#include "ScreenMetrics.h"

#include <QPainter>

namespace {
// The panel's buttons: the sixth section of the Wi-Fi program's toolbar layout.
constexpr int kButtonsSection = 5;
int T(double v) { return int(v); }
}

QChangeWifiWidget::QChangeWifiWidget(const QString &name, const QString &password, QWidget *parent)
    : NumberEntryPanel(parent, QSize(360, 150), kButtonsSection, Qt::FramelessWindowHint)
    , m_name(name)
    , m_password(password)
{
    const double s = GetScaleFactor();
    m_nameLabel = QRect(T(10 * s), T(40 * s), T(50 * s), T(20 * s));
    m_passLabel = QRect(T(10 * s), T(70 * s), T(50 * s), T(20 * s));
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

void QChangeWifiWidget::PaintStatus(QPainter &painter)
{
    const double s = GetScaleFactor();
    const int x0 = m_nameLabel.right() + T(170 * s);
    const int right = rect().right();
    auto row = [&](const QRect &label) { return QRect(x0, label.top(), right - x0, label.height()); };
    struct Line {
        Status flag;
        const QRect &label;
        const char *text;
    };
    // Two set flags of one row draw over each other, in this order.
    const Line lines[] = {
        {NameChanged, m_nameLabel, "STRING_ChandedWifiName"}, {PassChanged, m_passLabel, "STRING_ChandedWifiPass"},
        {NameEmpty, m_nameLabel, "STRING_WifiNameNoNull"},    {PassTooShort, m_passLabel, "STRING_WifiPassless"},
        {SendFailed, m_nameLabel, "STRING_SendFaild"},        {PassRemoved, m_passLabel, "STRING_DeletePassword"},
    };
    painter.setPen(QColor(255, 0, 0, 255));
    for (const Line &l : lines)
        if (m_flags[l.flag])
            painter.drawText(row(l.label), Qt::AlignLeft | Qt::AlignVCenter, GetLangString(QString::fromLatin1(l.text)));
}
