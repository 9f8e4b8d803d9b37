/*
 * Shows a small frameless progress box: a title over a thin track with a round-trip-free handle
 * that mirrors a 0 to 100 slider. The constructor picks the text, measures it and derives every
 * rectangle from that size through Layout, and painting later reuses the stored geometry. The
 * slider starts at 0 and is not moved here; the owner drives it through GetSlider. Position is
 * settled in the constructor for a centred dialog and checked again at each show.
 */
#include "QProgramDialog.h"

#include "BuildTraits.h"
#include "LangPackage.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "TipPlacement.h"

#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace {
QFont TitleFont() { return QFont(QStringLiteral("Arial"), 12, QFont::Normal, false); }
} // namespace

// The title's width sets the dialog's width, and the track lines up with the title. With a 100x16
// title at scale 1 the dialog is 150x100, the title starts at x 25, the track is 100 wide at y 65,
// and the 14-pixel handle starts at y 61, so it overhangs the 5-pixel track on both sides.
QProgramDialog::Geometry QProgramDialog::Layout(QSize titleSize, double s)
{
    Geometry g;
    g.dialog = QRect(0, 0, static_cast<int>(40 * s) + titleSize.width() + 10,
                     static_cast<int>(90 * s) + 10);
    g.titlePos = QPoint((g.dialog.width() - titleSize.width()) / 2, static_cast<int>(35 * s) + 5);
    g.track = QRect(g.titlePos.x(), static_cast<int>(60 * s) + 5,
                    g.dialog.width() - 2 * g.titlePos.x(), static_cast<int>(5 * s));
    const int side = static_cast<int>(14 * s);
    g.handle = QRect(g.track.left(), g.track.top() - (side - g.track.height()) / 2, side, side);
    return g;
}

QProgramDialog::QProgramDialog(QWidget *parent) : QDialog(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const MessageWindowTraits &traits = BuildTraits::current().messageWindows;
    setWindowFlags(traits.progressOnTop ? Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                                        : Qt::FramelessWindowHint);
    setMouseTracking(true);
    m_title = traits.progressFixedText ? QString::fromUtf8("正在识别……") : GetLangString(QStringLiteral("STRING_OcrBing"));
    m_geometry = Layout(GetTextSize(m_title, TitleFont()), GetScaleFactor());
    resize(m_geometry.dialog.size());
    m_centred = traits.progressCentred;
    if (m_centred)
        PlaceTip(this);
    m_handlePic = LoadPixmap(QStringLiteral(":res/UI/resource/UI/image/SliderDefaut.png"));
    const Geometry &g = m_geometry;
    // The slider's rectangle takes its width from the track but its height from the taller handle.
    m_slider = std::make_unique<QVirSlider>(
        this, QRect(g.track.left(), g.handle.top(), g.track.width(), g.handle.height()), 0, 100);
    m_slider->SetValue(0);
}

QProgramDialog::~QProgramDialog() = default;

void QProgramDialog::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    DrawBarFrame(&painter, rect());
    painter.setPen(QPen(QBrush(Qt::white), 2, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
    painter.setFont(TitleFont());
    const QSize ts = GetTextSize(m_title, TitleFont());
    // drawText takes a baseline, so half the text height is added to bring the title's middle near
    // titlePos.
    painter.drawText(m_geometry.titlePos.x(), m_geometry.titlePos.y() + ts.height() / 2, m_title);
    DrawSliderDefault(&painter, m_handlePic.get(), m_slider.get(), m_geometry.track, m_geometry.handle);
}

void QProgramDialog::showEvent(QShowEvent *event)
{
    // Centred where the program wants it so; elsewhere where the toolkit put it, unless that lies
    // outside its window's part of the monitor or under a floating toolbar.
    const TipRoom room = RoomOf(this);
    const bool standsClear = room.area.contains(geometry())
                             && std::none_of(room.obstacles.begin(), room.obstacles.end(),
                                             [&](const QRect &o) { return o.intersects(geometry()); });
    if (m_centred || !standsClear)
        PlaceTip(this);
    QDialog::showEvent(event);
}
