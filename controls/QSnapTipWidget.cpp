/*
 * Tells the user where a file was saved and offers links to open the file or its folder. FitToPath
 * shortens the path and sizes the tip, and Place does so for the free room before positioning it.
 * Painting measures the translated links and stores their rectangles, which HitTest then uses for
 * hovering and clicking, so both depend on a paint having happened. A click on a link calls m_open
 * and hides the tip; a timer started at each show can hide it too.
 */
#include "QSnapTipWidget.h"

#include "LangPackage.h"
#include "MessageText.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"
#include "WindowShape.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QWindow>

#include <algorithm>

namespace {
constexpr int kScreenMargin = 20;
} // namespace

QSnapTipWidget::QSnapTipWidget(QWidget *parent, QString filePath, QString folderPath)
    : QDialog(parent), m_filePath(std::move(filePath)), m_folderPath(std::move(folderPath)),
      m_linkColor(SkinLinkColor()), m_hoverColor(SkinAlertColor())
{
    const double s = GetScaleFactor();
    // The text grows with the screen as the tip's frame and places do.
    QFont f = font();
    // A QFont is sized either in pixels or in points and reports -1 for the unit not in use, so
    // the one that is set gets scaled. The floor of 1 is there because a pixel size must be above
    // zero.
    if (f.pixelSize() > 0)
        f.setPixelSize(std::max(1, int(f.pixelSize() * s)));
    else
        f.setPointSizeF(f.pointSizeF() * s);
    setFont(f);
    // Runs after setFont because the path is measured with the widget's own font.
    FitToPath(GetAvailableRect().width());
    // Placeholders until the first paint, which sets the real position and size of both links; the
    // top edge given here is kept for both.
    m_openFileRect = m_openFolderRect = QRect(5, int(60 * s + 5), 5, 5);
    m_titlePos = QPoint(int(5 * s + 5), int(10 * s + 5));
    m_savedToPos = QPoint(int(5 * s + 5), int(30 * s + 5));
    m_pathPos = QPoint(int(5 * s + 5), int(45 * s + 5));
    const QString dir = QStringLiteral(":res/UI/resource/UI/image/");
    m_closeHoverPix = LoadPixmap(dir + QStringLiteral("mainnav_logobtnhover.png"));
    m_closePressPix = LoadPixmap(dir + QStringLiteral("mainnav_logobtnpress.png"));
    m_closePix = LoadPixmap(dir + QStringLiteral("mainnav_logobtn.png"));
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint);
    // Without tracking, moves would arrive just while a button is held and the links would not
    // light up on hover.
    setMouseTracking(true);
    setCursor(Qt::ArrowCursor);
    new WindowShape(this);
}

QSnapTipWidget::~QSnapTipWidget() = default;

// Call it before showing the tip, since setWindowFlags hides a visible widget. Each call adds
// another connection, so one call per tip is enough.
void QSnapTipWidget::StandAboveOtherWindows()
{
    // Window flags without a window type would make the tip a child of its parent again.
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Without a window manager nothing keeps the tip above another program's window, and the
    // program it blocks ignores every click: a click that reaches one of the program's windows
    // (it asks for the focus) brings the tip forward instead.
    connect(qGuiApp, &QGuiApplication::focusWindowChanged, this, [this](QWindow *focused) {
        // Acts while the tip itself is the active modal widget, so a modal box opened on top of it
        // is not pushed behind.
        if (focused && isVisible() && QApplication::activeModalWidget() == this && focused != windowHandle()) {
            raise();
            activateWindow();
        }
    });
}

// room is the width available in pixels; zero or less leaves the path whole. At scale 1 a room of
// 1920 leaves 1860 for the text, after 20 on either side and 20 of inner margins. A 300-pixel text
// then makes a 320x100 frame with the close button at x 290.
void QSnapTipWidget::FitToPath(int room)
{
    const double s = GetScaleFactor();
    const int margins = int(10 * s + 10);
    // Within the room with a margin either side, as the program's other boxes: a long work
    // folder is shortened in its middle, the file's name and the close button stay in sight.
    m_shownPath = room > 0 ? ShortenPathInMiddle(m_filePath, QFontMetrics(font()), room - 2 * kScreenMargin - margins)
                           : m_filePath;
    const int tw = GetTextSize(m_shownPath, font()).width();
    m_frameRect = QRect(0, 0, tw + margins, int(90 * s + 10));
    m_closeRect = QRect(int(m_frameRect.width() - 25 * s - 5), int(5 * s + 5), int(20 * s), int(20 * s));
    resize(m_frameRect.size());
}

void QSnapTipWidget::SetFilePath(QString path)
{
    // The shown text and the frame derive from the path, so both are rebuilt. A hidden tip is just
    // resized here, as showEvent will place it.
    m_filePath = std::move(path);
    if (isVisible())
        Place();
    else
        FitToPath(GetAvailableRect().width());
    update();
}

// The arguments are ignored: the place comes from RoomOf, and a hidden tip is placed when it is
// shown.
void QSnapTipWidget::CenterIn(int, int, int, int)
{
    if (isVisible())
        Place();
}

void QSnapTipWidget::Place()
{
    // The monitor and window it belongs to, beside the palette and the wheel, never under them.
    FitToPath(ClearWidth(RoomOf(this), height()));
    // Comes after FitToPath so that the tip already has its final size when it is placed.
    PlaceTip(this);
}

// Returns 1 for the close button, 2 for the file link, 3 for the folder link and 0 elsewhere. It
// also sets the hover flags that paintEvent reads, and the close button wins where areas overlap.
int QSnapTipWidget::HitTest(QPoint p)
{
    m_overOpenFile = m_overOpenFolder = m_overClose = false;
    if (m_closeRect.contains(p)) {
        m_overClose = true;
        return 1;
    }
    if (m_openFileRect.contains(p)) {
        m_overOpenFile = true;
        return 2;
    }
    if (m_openFolderRect.contains(p)) {
        m_overOpenFolder = true;
        return 3;
    }
    return 0;
}

void QSnapTipWidget::animateTimeout()
{
    hide();
}

void QSnapTipWidget::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, m_frameRect);
    const QFontMetrics fm(painter.font());
    const auto text = [&](const QString &t, QPoint pos, const QColor &color, int width) {
        painter.setPen(QPen(color, width));
        painter.drawText(pos.x(), pos.y() + fm.height() / 2, t);
    };
    text(GetLangString(QStringLiteral("STRING_TITLE")), m_titlePos, SkinTextColor(), 2);
    text(GetLangString(QStringLiteral("STRING_FileSaveTo")), m_savedToPos, SkinTextColor(), 1);
    text(m_shownPath, m_pathPos, SkinAlertColor(), 1);
    // Draws one link and writes its rectangle back through r, so the clickable area matches the
    // translated text. In a 320-wide frame a 60-pixel file link spans 95 to 155, and the folder
    // link starts at 165.
    const auto link = [&](const QString &id, QRect *r, bool leftOfMiddle, bool over) {
        const QString t = GetLangString(id);
        const int lw = fm.horizontalAdvance(t), lh = fm.height();
        const int x = leftOfMiddle ? m_frameRect.width() / 2 - lw - 5 : m_frameRect.width() / 2 + 5;
        *r = QRect(x, m_openFileRect.top(), lw, lh);
        painter.setPen(over ? m_hoverColor : m_linkColor);
        if (over)
            painter.drawLine(r->left(), r->bottom() + 2, r->right(), r->bottom() + 2);
        painter.drawText(r->left(), r->bottom(), t);
    };
    link(QStringLiteral("STRING_Openfiles"), &m_openFileRect, true, m_overOpenFile);
    link(QStringLiteral("STRING_OpenFolder"), &m_openFolderRect, false, m_overOpenFolder);
    // The button has two layers: a background chosen by the hover flag, then the m_closePix
    // picture over it. A picture that is null is skipped.
    if (QPixmap *under = m_overClose ? m_closeHoverPix.get() : m_closePressPix.get())
        painter.drawPixmap(m_closeRect, *under);
    if (m_closePix)
        painter.drawPixmap(m_closeRect, *m_closePix);
}

void QSnapTipWidget::mouseMoveEvent(QMouseEvent *event)
{
    const int hit = HitTest(event->position().toPoint());
    // HitTest has already updated the flags, so a repaint is needed just when the pointer crosses
    // from one area to another.
    if (hit != m_lastHit) {
        m_lastHit = hit;
        repaint();
    }
}

void QSnapTipWidget::mousePressEvent(QMouseEvent *event)
{
    switch (HitTest(event->position().toPoint())) {
    case 1: hide(); break;
    case 2:
        // The callback is optional; without one the click still closes the tip.
        if (m_open)
            m_open(m_folderPath, m_filePath);
        hide();
        break;
    case 3:
        if (m_open)
            m_open(m_folderPath, QString());
        hide();
        break;
    default: break;
    }
}

void QSnapTipWidget::showEvent(QShowEvent *event)
{
    Place();
    // Clears the hover left from the last time, so a link clicked then is not drawn highlighted
    // now.
    m_overOpenFile = m_overOpenFolder = m_overClose = false;
    // A negative interval leaves the tip up until it is clicked away. m_schedule, when set, takes
    // the place of the Qt timer.
    if (m_hideInterval >= 0) {
        if (m_schedule)
            m_schedule(m_hideInterval, [this] { animateTimeout(); });
        else
            QTimer::singleShot(m_hideInterval, this, &QSnapTipWidget::animateTimeout);
    }
    QDialog::showEvent(event);
}
