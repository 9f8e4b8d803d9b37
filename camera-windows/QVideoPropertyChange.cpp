/*
 * Edits five camera settings with sliders painted inside one widget. One index runs through all
 * the arrays: 0 to 2 are plain device properties, 3 is the exposure, 4 the threshold. The
 * constructor computes the rectangles, LoadValues reads the camera and builds the sliders from
 * them, and ResetProperty then pushes the read values to sliders, camera and host, so these steps
 * must keep their order. A press or drag moves a slider, and TakeSliderValue carries its value to
 * m_values, the camera and the host. m_readValues keeps what a reset returns to, m_values what is
 * painted.
 */
#include "QVideoPropertyChange.h"

#include "LangPackage.h"
#include "OvInterface.h"
#include "PropertyPanelHost.h"
#include "QVirBtton.h"
#include "QVirSlider.h"
#include "ScreenMetrics.h"
#include "SkinPainter.h"
#include "ToolbarLayout.h"

#include <QCoreApplication>
#include <QDomDocument>
#include <QFile>
#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>

namespace {

// Keys for GetLangString in slider order; they are looked up as spelled here, on every paint.
const char *const kLabels[QVideoPropertyChange::kSliders] = {"STRING_BIRGHT", "STRING_CONTRAST", "STRING_SHARP",
                                                             "STRING_EXPOSURE", "STRING_TWOVAUAL"};
// Tops of the tracks before scaling, in the same slider order as the labels.
const int kTrackY[QVideoPropertyChange::kSliders] = {25, 65, 103, 140, 180};
// A maximum above this means the camera lacks the property.
constexpr int kLacking = 10000;

} // namespace

QVideoPropertyChange::QVideoPropertyChange(QWidget *parent, OvInterface *ov, PropertyPanelHost *host)
    : QWidget(parent)
    , m_ov(ov)
    , m_host(host)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint);
    const QString dir = ToolbarLayout::kImageDir;
    m_background = LoadPixmap(dir + QStringLiteral("VideoPropertyDlg.png"));
    m_handlePic = LoadPixmap(dir + QStringLiteral("Slider.png"));
    const double s = GetScaleFactor();
    m_panelRect = QRect(0, 0, int(200 * s), int(230 * s));
    // The widget is four pixels wider and higher than m_panelRect. The mouse handlers treat that
    // margin as outside the panel.
    resize(m_panelRect.width() + 4, m_panelRect.height() + 4);
    const QRect avail = GetAvailableRect();
    move(int(avail.width() - 824 * s), int(avail.height() - 290 * s));
    // Needs m_panelRect, which the button positions are computed from.
    LoadButtons(ToolbarLayout::kToolBarsPath);
    for (int i = 0; i < kSliders; ++i) {
        m_trackRects[size_t(i)] = QRect(int(50 * s), int(kTrackY[i] * s), int(100 * s), int(5 * s));
        const QRect t = m_trackRects[size_t(i)];
        const int side = int(14 * s);
        // Centres the square handle vertically on its thinner track. At scale 1 the first track
        // has top 25 and height 5, so the handle's top is int(25 - (14 - 5) / 2.0) = 20 and its
        // side 14.
        m_handleRects[size_t(i)] = QRect(t.left(), int(t.top() - (14 * s - t.height()) / 2), side, side);
    }
    LoadValues();
    ResetProperty();
    // Without tracking, moves would arrive only while a button is held, and neither the buttons
    // nor the live view would see a hovering pointer.
    setMouseTracking(true);
}

QVideoPropertyChange::~QVideoPropertyChange()
{
    qDeleteAll(m_buttons);
    m_buttons.clear();
}

void QVideoPropertyChange::SetScreenRect(QRect r)
{
    const double s = GetScaleFactor();
    // Places the panel by the size of r. For 1920 x 1080 at scale 1 it lands at (1096, 830).
    move(int(r.width() - 824 * s), int(r.height() - 250 * s));
}

bool QVideoPropertyChange::ExposureUsable() const
{
    return m_host && m_host->ExposureUsable();
}

bool QVideoPropertyChange::ThresholdOn() const
{
    return m_ov && m_ov->IsThresholdOn();
}

static int PropertyOr(OvInterface *ov, int (OvInterface::*get)(int) const, int i)
{
    // Without a device interface the panel reads what a missing camera reads.
    return ov ? (ov->*get)(i) : -10000;
}

// Reads the current values and ranges and builds new sliders, so pointers got from GetSlider
// before this call no longer hold. The sliders get their positions only in ResetProperty, which
// must follow.
void QVideoPropertyChange::LoadValues()
{
    // The area that takes the mouse is as long as the track but as high as the handle, so a press
    // on the handle's upper or lower edge still counts. At scale 1 the first one is 100 x 14 at
    // (50, 20).
    const auto sliderRect = [this](int i) {
        const QRect t = m_trackRects[size_t(i)];
        const QRect h = m_handleRects[size_t(i)];
        return QRect(t.left(), h.top(), t.width(), h.height());
    };
    for (int i = 0; i < 3; ++i) {
        m_readValues[size_t(i)] = PropertyOr(m_ov, &OvInterface::GetVideoProperty, i);
        m_sliders[size_t(i)] =
            std::make_unique<QVirSlider>(this, sliderRect(i), PropertyOr(m_ov, &OvInterface::GetVideoPropertyMin, i),
                                         PropertyOr(m_ov, &OvInterface::GetVideoPropertyMax, i));
    }
    m_readValues[3] = PropertyOr(m_ov, &OvInterface::GetVideoProperty, 3);
    int min = PropertyOr(m_ov, &OvInterface::GetVideoPropertyMin, 3);
    int max = PropertyOr(m_ov, &OvInterface::GetVideoPropertyMax, 3);
    if (max > kLacking) {
        min = -5;
        max = 5;
        m_readValues[3] = 0;
        if (m_host)
            m_host->SetExposureUsable(false);
    } else if (m_host) {
        // The entry is enabled only on the change from unusable to usable, so the old state has to
        // be asked before the next call overwrites it.
        if (!m_host->ExposureUsable())
            m_host->EnableAutoExposureEntry();
        m_host->SetExposureUsable(true);
    }
    m_sliders[3] = std::make_unique<QVirSlider>(this, sliderRect(3), min, max);
    // The threshold is not read from the camera: it starts at 128 in a range of 0 to 255, and a
    // reset returns there too.
    m_readValues[4] = 128;
    m_sliders[4] = std::make_unique<QVirSlider>(this, sliderRect(4), 0, 255);
}

// Goes back to m_readValues, not to factory values: to what LoadValues last read or, for the
// exposure, what SetAutoExposure read since. Each slider must exist by now, as none is checked for
// null.
void QVideoPropertyChange::ResetProperty()
{
    for (int i = 0; i < kSliders; ++i) {
        m_values[size_t(i)] = m_readValues[size_t(i)];
        m_sliders[size_t(i)]->SetValue(m_values[size_t(i)]);
    }
    if (m_ov) {
        for (int i = 0; i < 4; ++i)
            m_ov->SetVideoProperty(i, m_values[size_t(i)]);
        m_ov->SetThreshold(m_values[4]);
        // Comes after the exposure value has been written, so a reset ends with automatic exposure
        // on.
        m_ov->SetAutoExposure(true);
    }
    if (m_host)
        for (int i = 0; i < kSliders; ++i)
            m_host->StoreSetting(i, QString::number(m_values[size_t(i)]));
    repaint();
}

// Changes only the first three sliders and the numbers beside them. m_readValues stays as it was,
// so a later reset returns to the values read from the camera, not to the preset.
void QVideoPropertyChange::LoadPresetValues()
{
    if (!m_ov)
        return;
    const std::array<int, 3> preset = m_ov->GetModelPreset();
    for (int i = 0; i < 3; ++i) {
        m_values[size_t(i)] = preset[size_t(i)];
        m_sliders[size_t(i)]->SetValue(preset[size_t(i)]);
    }
    repaint();
}

void QVideoPropertyChange::SetAutoExposure(bool on)
{
    if (!m_ov)
        return;
    m_ov->SetAutoExposure(on);
    // The exposure is read back after the switch and also becomes the value a reset returns to.
    m_readValues[3] = m_values[3] = m_ov->GetVideoProperty(3);
    m_sliders[3]->SetValue(m_values[3]);
    // Repaints one row only. The track is widened upwards for the label above it and to the right
    // for the number, which is centred at 175 * s while the track ends near 150 * s.
    repaint(m_trackRects[3].adjusted(0, -int(20 * GetScaleFactor()), int(60 * GetScaleFactor()), 10));
}

bool QVideoPropertyChange::LoadButtons(QString path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    QDomDocument doc;
    if (!doc.setContent(&file))
        file.close();
    // The panel's buttons are the tenth child node of the ToolBars element. The position alone
    // selects them, so inserting a node before it in the file would load another group here.
    const QDomNodeList children = doc.elementsByTagName(QStringLiteral("ToolBars")).item(0).childNodes();
    if (children.count() > 9) {
        const double s = GetScaleFactor();
        const QDomNodeList entries = children.item(9).childNodes();
        const QString dir = ToolbarLayout::kImageDir;
        for (int k = 0; k < entries.count(); ++k) {
            const QDomElement e = entries.item(k).toElement();
            // The 5 is added after scaling and does not grow with it: a coordinate of 10 at scale
            // 1.5 gives 15 + 5 = 20.
            const QRect rect(int(ToolbarLayout::Coordinate(e.attribute(QStringLiteral("X"))) * s) + 5,
                             m_panelRect.top() + int(ToolbarLayout::Coordinate(e.attribute(QStringLiteral("Y"))) * s) + 5,
                             int(ToolbarLayout::Coordinate(e.attribute(QStringLiteral("W"))) * s),
                             int(ToolbarLayout::Coordinate(e.attribute(QStringLiteral("H"))) * s));
            AddBtton(this, e.attribute(QStringLiteral("Caption")), rect, e.attribute(QStringLiteral("uID")).toInt(),
                     dir + e.attribute(QStringLiteral("picN")), dir + e.attribute(QStringLiteral("picDn")),
                     dir + e.attribute(QStringLiteral("picOver")), QString());
        }
    }
    return true;
}

void QVideoPropertyChange::AddBtton(IBtEvent *owner, QString caption, QRect rect, int uID, QString picN,
                                    QString picDn, QString picOver, QString picDis)
{
    auto *b = new QVirBtton;
    b->Create(caption, rect, uID);
    b->SetPicture(picN, picDn, picOver, picDis);
    b->SetEventHandler(owner, true);
    // The panel owns the button from here on; the destructor deletes it.
    m_buttons.append(b);
}

void QVideoPropertyChange::OnBtState(int)
{
    for (QVirBtton *b : m_buttons)
        b->SetState(0);
}

// The button's id is ignored: every button loaded into this panel resets the values.
void QVideoPropertyChange::OnBtClick(int)
{
    ResetProperty();
}

int QVideoPropertyChange::SliderAt(QPoint pt) const
{
    for (int i = 0; i < kSliders; ++i)
        if (m_sliders[size_t(i)] && m_sliders[size_t(i)]->GetRect().contains(pt))
            return i;
    return -1;
}

void QVideoPropertyChange::TakeSliderValue(int i)
{
    // The exposure is the camera's only while it has manual exposure; the threshold only
    // while the black-and-white mode is on.
    if ((i == 3 && !ExposureUsable()) || (i == 4 && !ThresholdOn()))
        return;
    // The slider has already moved by now; both mouse handlers pass it the point before they call
    // this.
    const int v = m_sliders[size_t(i)]->GetValue();
    m_values[size_t(i)] = v;
    if (m_ov) {
        if (i == 4)
            m_ov->SetThreshold(v);
        else
            m_ov->SetVideoProperty(i, v);
    }
    if (m_host)
        m_host->StoreSetting(i, QString::number(v));
}

void QVideoPropertyChange::ForwardToView(QMouseEvent *event)
{
    QWidget *view = m_host ? m_host->LiveView() : nullptr;
    if (!view)
        return;
    // The view has its own origin, so the point goes through global coordinates, and a new event
    // is needed to carry it.
    const QPointF local = view->mapFromGlobal(event->globalPosition());
    QMouseEvent copy(event->type(), local, event->globalPosition(), event->button(), event->buttons(),
                     event->modifiers());
    // sendEvent delivers before it returns, which is why the copy may live on the stack; a posted
    // event would have to be on the heap.
    QCoreApplication::sendEvent(view, &copy);
}

void QVideoPropertyChange::mousePressEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if ((event->buttons() & Qt::LeftButton) && m_panelRect.contains(pt)) {
        // Set for any left press inside the panel, even beside the sliders, so that the moves that
        // follow are not forwarded to the view.
        m_dragging = true;
        m_dragSlider = SliderAt(pt);
        const int i = m_dragSlider;
        if (i >= 0 && (i != 3 || ExposureUsable()) && (i != 4 || ThresholdOn())) {
            m_sliders[size_t(i)]->MousePress(pt);
            TakeSliderValue(i);
        }
        repaint(m_panelRect);
    } else {
        hide();
        ForwardToView(event);
    }
    // Runs backwards, so the button added last is asked first, and the first one that takes the
    // press ends the handling.
    for (int k = int(m_buttons.size()) - 1; k >= 0; --k)
        if (m_buttons[k]->MousePress(pt))
            return;
    QWidget::mousePressEvent(event);
}

void QVideoPropertyChange::mouseMoveEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (m_dragging) {
        const int i = SliderAt(pt);
        // The pointer must still be over the slider the drag began on. Outside its rectangle the
        // value stands still, and crossing another slider does not change that one.
        if (i >= 0 && i == m_dragSlider && m_sliders[size_t(i)]->MouseMove(pt))
            TakeSliderValue(i);
        repaint(m_panelRect);
    } else {
        ForwardToView(event);
    }
    for (int k = int(m_buttons.size()) - 1; k >= 0; --k)
        if (m_buttons[k]->MouseMove(pt))
            return;
    QWidget::mouseMoveEvent(event);
}

void QVideoPropertyChange::mouseReleaseEvent(QMouseEvent *event)
{
    const QPoint pt = event->position().toPoint();
    if (m_dragging) {
        m_dragging = false;
        if (m_dragSlider >= 0) {
            // Every slider's drag ends here, wherever the pointer is.
            m_sliders[size_t(m_dragSlider)]->SetDragging(false);
        }
        // Cleared only after SetDragging has used it; -1 means that no slider is held.
        m_dragSlider = -1;
        repaint(m_panelRect);
    } else {
        ForwardToView(event);
    }
    for (int k = int(m_buttons.size()) - 1; k >= 0; --k)
        if (m_buttons[k]->MouseRelease(pt))
            return;
    QWidget::mouseReleaseEvent(event);
}

void QVideoPropertyChange::leaveEvent(QEvent *)
{
    hide();
}

void QVideoPropertyChange::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    const double s = GetScaleFactor();
    if (m_background && !m_background->isNull()) {
        DrawBarFrame(&painter, m_panelRect);
        painter.drawPixmap(QRect(0, 0, m_panelRect.width(), m_panelRect.height()), *m_background);
    }
    const QFontMetrics fm(painter.font());
    painter.setPen(SkinTextColor());
    for (int i = 0; i < kSliders; ++i) {
        const QRect t = m_trackRects[size_t(i)];
        const QString value = QString::number(m_values[size_t(i)]);
        // Centres the number on x = 175 * s: a text 20 pixels wide at scale 1 starts at 165. The
        // track's bottom is the baseline.
        painter.drawText(int(175 * s - fm.horizontalAdvance(value) / 2.0), t.bottom(), value);
        const QString label = GetLangString(QString::fromLatin1(kLabels[i]));
        painter.drawText(int(t.center().x() - fm.horizontalAdvance(label) / 2.0), int(t.center().y() - 10 * s),
                         label);
    }
    // A picture that failed to load is passed on as null to both drawing functions.
    QPixmap *handle = m_handlePic && !m_handlePic->isNull() ? m_handlePic.get() : nullptr;
    for (int i = 0; i < kSliders; ++i) {
        // The same condition as in TakeSliderValue, so a slider that takes no value is also drawn
        // in the default style.
        const bool live = i < 3 || (i == 3 && ExposureUsable()) || (i == 4 && ThresholdOn());
        if (live)
            DrawSlider(&painter, handle, m_sliders[size_t(i)].get(), m_trackRects[size_t(i)], m_handleRects[size_t(i)]);
        else
            DrawSliderDefault(&painter, handle, m_sliders[size_t(i)].get(), m_trackRects[size_t(i)],
                              m_handleRects[size_t(i)]);
    }
    for (QVirBtton *b : m_buttons)
        b->Draw(&painter);
}
