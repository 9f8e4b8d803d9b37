/*
 * Measures the camera names once in the constructor and fixes the dialog's size and rectangles
 * from them, so painting and hit testing use the same numbers. HitTest turns a mouse position into
 * a Hit code: moves store it as the hover, and presses act on it. Clicking a row only changes
 * m_selected; the choice leaves through OpenningVideo when the connect text is pressed. m_names
 * and m_devices run in parallel, indexed by row.
 */
#include "QChangeVideoWidget.h"

#include "LangPackage.h"
#include "QCamaraDevice.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

namespace {
// FirstRow has to stay the highest value, since row i is coded as FirstRow + i: row 2 becomes 5,
// and hit - FirstRow gives 2 back.
enum Hit { None = -1, Close = 1, Connect = 2, FirstRow = 3 };
}

QChangeVideoWidget::QChangeVideoWidget(QWidget *parent, int selected, const QList<QCamaraDevice *> *devices)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog)
    , m_selected(selected)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMouseTracking(true);
    const QString dir = QStringLiteral(":res/UI/resource/UI/image/");
    m_closePic = LoadPixmap(dir + QStringLiteral("mainnav_logobtn.png"));
    m_closeHoverPic = LoadPixmap(dir + QStringLiteral("mainnav_logobtnhover.png"));
    m_closePressPic = LoadPixmap(dir + QStringLiteral("mainnav_logobtnpress.png"));
    if (!devices || devices->isEmpty())
        return;
    for (QCamaraDevice *d : *devices) {
        m_devices.append(QPointer<QCamaraDevice>(d));
        // A null entry still gets a row with an empty name, so row numbers match the positions in
        // the caller's list.
        m_names.append(d ? d->GetFriendlyName() : QString());
    }
    const double s = GetScaleFactor();
    const QFont f = font();
    const QString title = GetLangString(QStringLiteral("STRING_ChooseCamare"));
    QSize row = GetTextSize(title, f);
    for (const QString &n : m_names)
        row.setWidth(std::max(row.width(), GetTextSize(n, f).width()));
    m_rowSize = row;
    // At scale 1 with a 120 x 16 row and three names, the width is 120 + 80 + 10 = 210 and the
    // height (16 + 5) * 3 + 70 + 10 = 143.
    const int w = int(row.width() + 80 * s + 10);
    const int h = int((row.height() + 5 * s) * m_names.size() + 70 * s + 10);
    resize(w, h);
    move(0, 0);
    m_titlePos = QPoint(int(5 * s + 5), int(10 * s + 5));
    m_firstRow = QRect(QPoint(int(30 * s + 5), int(35 * s + 5)), row);
    m_closeRect = QRect(int(w - 25 * s - 5), int(5 * s + 5), int(20 * s), int(20 * s));
    const QSize connect = GetTextSize(GetLangString(QStringLiteral("STRING_Connect")), f);
    m_connectRect = QRect(QPoint(w / 2, int(h - 30 * s + 5)), connect);
}

QChangeVideoWidget::~QChangeVideoWidget() = default;

QCamaraDevice *QChangeVideoWidget::DeviceAt(int row) const
{
    // The QPointer turns null by itself when its camera object is destroyed.
    return row >= 0 && row < m_devices.size() ? m_devices[row].data() : nullptr;
}

QRect QChangeVideoWidget::RowRect(int row) const
{
    const int step = int(m_rowSize.height() + 5 * GetScaleFactor());
    return m_firstRow.translated(0, row * step);
}

int QChangeVideoWidget::HitTest(QPoint p)
{
    if (m_closeRect.contains(p)) {
        m_closePressed = true;
        return Close;
    }
    if (m_connectRect.contains(p))
        return Connect;
    for (int i = 0; i < m_names.size(); ++i)
        if (RowRect(i).contains(p))
            return FirstRow + i;
    return None;
}

void QChangeVideoWidget::mousePressEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    if (hit == Close) {
        hide();
        // -2 cannot be mistaken for a row, as rows count from 0.
        emit OpenningVideo(-2);
    } else if (hit == Connect) {
        // The receiver may delete the dialog's owner later; nothing here runs after it.
        emit OpenningVideo(m_selected);
    } else if (hit >= FirstRow) {
        m_selected = hit - FirstRow;
        update();
    }
}

void QChangeVideoWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    // HitTest sets this flag whenever the point is on the close mark, so it is cleared after the
    // call; otherwise mere hovering would show the pressed picture.
    m_closePressed = false;
    if (hit != m_hover) {
        m_hover = hit;
        update();
    }
}

void QChangeVideoWidget::mouseReleaseEvent(QMouseEvent *) {}

void QChangeVideoWidget::showEvent(QShowEvent *event)
{
    m_hover = -1;
    if (m_keepOnTop)
        m_keepOnTop();
    QDialog::showEvent(event);
}

void QChangeVideoWidget::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    DrawBarFrame(&p, rect());
    p.setPen(QPen(SkinTextColor(), 2));
    const QString title = GetLangString(QStringLiteral("STRING_ChooseCamare"));
    p.drawText(m_titlePos + QPoint(0, m_rowSize.height() / 2), title);
    for (int i = 0; i < m_names.size(); ++i) {
        QColor c = SkinTextColor();
        if (m_hover == FirstRow + i)
            c = SkinAlertColor();
        // Tested after the hover, so a selected row keeps the link colour under the pointer.
        if (m_selected == i)
            c = SkinLinkColor();
        p.setPen(c);
        const QRect r = RowRect(i);
        // drawText takes the point as the text's baseline, so letters stand on the bottom of the
        // row's rectangle.
        p.drawText(r.bottomLeft(), m_names[i]);
    }
    p.setPen(m_hover == Connect ? SkinAlertColor() : SkinLinkColor());
    p.drawText(m_connectRect.bottomLeft(), GetLangString(QStringLiteral("STRING_Connect")));
    const QPixmap *close = m_hover == Close ? (m_closePressed ? m_closePressPic.get() : m_closeHoverPic.get())
                                            : m_closePic.get();
    if (close)
        p.drawPixmap(m_closeRect, *close);
}
