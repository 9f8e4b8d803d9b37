/*
 * Computes one set of areas, m_layout, from the window size and uses it to place the buttons,
 * steer mouse drags, paint the handles and cut the window shape, so a resize has to end in
 * LayoutButtons. The start button asks for a file name and passes the frame's own geometry to
 * StartRecord, which prepares the backend, hides the frame and then starts the grab. StopRecord
 * ends a recording with a message, FinishRecording without one. A handle of 0 means the backend
 * gave none. m_recording turns true only after a successful Start, and blocks a second start or a
 * change of backend.
 */
#include "QScreenRecRect.h"

#include "BuildTraits.h"
#include "Compositor.h"
#include "FailureTexts.h"
#include "LangPackage.h"
#include "QAboutDialog.h"
#include "RecordParamsBuilder.h"
#include "SaveFileNames.h"
#include "ScreenMetrics.h"
#include "UiServices.h"
#include "VidraBackend.h"
#include "WindowShape.h"
#include "ov.h"

#include <QApplication>
#include <QBitmap>
#include <QDialog>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>

#include <algorithm>
#include <optional>

namespace {

const QString kStatic = QStringLiteral(":/res/img/resource/static/");

// File names are relative to kStatic. The mask picture cuts the button's outline and so its
// clickable area; tip is a language text id, not the text itself.
struct ButtonArt {
    const char *normal;
    const char *over;
    const char *mask;
    const char *tip;
};

// In the order of QScreenRecRect::Button.
const ButtonArt kButtonArt[QScreenRecRect::ButtonCount] = {
    {"startscreenpre.png", "startscreenon.png", "triangle.png", "STRING_BeginRecordScreen"},
    {"fullscreenarelpress.png", "fullscreenarelon.png", "fullscreenarelpress.png", "STRING_FullScreen"},
    {"onearelpre.png", "onearelon.png", "onearelpre.png", "STRING_RecArea1024"},
    {"twoarelpre.png", "twoarelon.png", "twoarelon.png", "STRING_RecArea800"},
    {"threearelpre.png", "threearelon.png", "threearelpre.png", "STRING_RecArea640"},
    {"closescreenpre.png", "closescreenon.png", "closescreenpre.png", "STRING_Cancel"},
};

const QColor kTint(128, 255, 128);

// The grab sees every window in the rectangle: after the frame hides, the compositor
// needs a moment to draw what lies beneath before the first picture is taken.
constexpr std::chrono::milliseconds kUncoverDelay{150};

// Both corners belong to the rectangle, so span(0, 0, 20, 20) is 21 pixels wide, not 20.
QRect span(int left, int top, int right, int bottom)
{
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

} // namespace

QScreenRecRect::Layout QScreenRecRect::LayoutFor(QSize size)
{
    // R and B are the last pixel inside the frame, not its width and height. At 800 x 600 they are
    // 799 and 599, which puts the left handle at x 0..20 and y 291..307.
    const int R = size.width() - 1, B = size.height() - 1;
    Layout l;
    l.left = span(0, (B - kHandle) / 2, kEdge, (B + kHandle) / 2);
    l.right = span(R - kEdge, (B - kHandle) / 2, R, (B + kHandle) / 2);
    l.top = span((R - kHandle) / 2, 0, (R + kHandle) / 2, kEdge);
    l.bottom = span((R - kHandle) / 2, B - kEdge, (R + kHandle) / 2, B);
    // Reaches from the inner edge of each handle to the opposite one, sharing a line of pixels
    // with them; mouseMoveEvent therefore tests the handles first.
    l.move = span(l.left.right(), l.top.bottom(), l.right.left(), l.bottom.top());
    l.close = span(R - 28, B - 30, R - 2, B - 2);
    l.start = span(R / 2 - 100, B / 2 - 100, R / 2 + 100, B / 2 + 100);
    // The size buttons are tied to the bottom right corner at fixed distances, so they keep their
    // size whatever the frame's. At 800 wide this one covers x 489..559.
    l.fullScreen = span(R - 310, B - 30, R - 240, B - 2);
    l.preset1024 = span(R - 238, B - 30, R - 170, B - 2);
    l.preset800 = span(R - 168, B - 30, R - 100, B - 2);
    l.preset640 = span(R - 98, B - 30, R - 30, B - 2);
    return l;
}

// Treats the four size buttons and cancel as one bar and looks for a free place for it, so their
// order and spacing never change. The start button and the handles stay where they are.
QScreenRecRect::Layout QScreenRecRect::LayoutFor(QSize size, const QRegion &keepClear)
{
    Layout l = LayoutFor(size);
    QRect *const row[] = {&l.fullScreen, &l.preset1024, &l.preset800, &l.preset640, &l.close};
    QRect bar;
    for (const QRect *r : row)
        bar |= *r;
    constexpr int kGap = 4;
    // Along the bottom edge first, then along the top one; each moved left past what it meets.
    for (const int dy : {0, 2 - bar.top()}) {
        // The first pass has dy 0 and keeps the bottom edge; the second lifts the bar's top to y
        // 2. In a frame 600 high the bar starts at y 569, so dy is then -567.
        QRect at = bar.translated(0, dy);
        // Gives up on this edge after eight moves or once the bar would stick out on the left.
        for (int step = 0; step < 8 && at.left() >= 2; ++step) {
            // Collects the leftmost edge of everything the bar meets, so a single move passes all
            // of it.
            std::optional<int> blockedFrom;
            for (const QRect &area : keepClear)
                if (area.intersects(at))
                    blockedFrom = std::min(blockedFrom.value_or(area.left()), area.left());
            if (!blockedFrom) {
                for (QRect *r : row)
                    r->translate(at.topLeft() - bar.topLeft());
                return l;
            }
            // At 800 wide the bar covers x 489..797. An area starting at x 700 moves its right end
            // to 696 and its left end to 388, and the test runs again there.
            at.moveRight(*blockedFrom - kGap);
        }
    }
    return l;
}

QScreenRecRect::QScreenRecRect(QWidget *parent, std::unique_ptr<ScreenRecBackend> backend)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
    const Qt::WindowFlags onTop = BuildTraits::current().recordFrameOnTop ? Qt::WindowStaysOnTopHint : Qt::WindowFlags();
    setWindowFlags(Qt::FramelessWindowHint | Qt::SubWindow | onTop);
    const QRect a = GetAvailableRect();
    // Centres the frame in the available area at the size of the Preset800 button, which is shown
    // as chosen below. On a 1920 x 1040 area at 0,0 it lands at 560,220.
    setGeometry(a.left() + (a.width() - 800) / 2, a.top() + (a.height() - 600) / 2, 800, 600);
    m_backend = backend ? std::move(backend) : std::make_unique<VidraBackend>();
    m_handle = m_backend->Create();
    // The buttons must exist before the next two calls, which use the pointers in m_buttons
    // without a null test.
    MakeButtons();
    ShowPresetDown(Preset800);
    LayoutButtons();
    // Without a compositor the faint tint inside would show black over what is recorded: only
    // the edge, its handles, the close mark and the buttons exist then.
    m_shape = new WindowShape(this, [this](QSize size) {
        const QRegion all(0, 0, size.width(), size.height());
        if (Compositor::IsRunning())
            return all;
        const Layout &l = m_layout;
        // A ring three pixels thick: the whole frame minus its inside.
        QRegion edge = all - QRegion(all.boundingRect().adjusted(3, 3, -3, -3));
        for (const QRect &r : {l.left, l.top, l.right, l.bottom, l.close})
            edge |= r;
        return edge;
    });
}

QScreenRecRect::~QScreenRecRect()
{
    // A recording still running is finished first, so its file stays playable.
    if (m_recording && m_handle != 0 && m_backend->Stop(m_handle) != 0)
        ovWriteInfo(2, "%s", "screen recording not finished when its frame went");
    // The handle goes back while its backend still lives; the member m_backend is destroyed only
    // after this body has run.
    if (m_handle != 0)
        m_backend->Destroy(m_handle);
    // The box is created without a parent, so Qt's deletion of child widgets does not reach it.
    delete m_msgBox;
}

void QScreenRecRect::SetBackend(std::unique_ptr<ScreenRecBackend> backend)
{
    // A refused backend is destroyed on return, since the argument owns it; the current one and
    // its handle stay in use.
    if (m_recording || !backend)
        return;
    // The handle belongs to the old backend and has to be returned to it before that object is
    // replaced.
    if (m_handle != 0)
        m_backend->Destroy(m_handle);
    m_backend = std::move(backend);
    m_handle = m_backend->Create();
}

void QScreenRecRect::MakeButtons()
{
    for (int i = 0; i < ButtonCount; ++i) {
        const ButtonArt &art = kButtonArt[i];
        auto *b = new QPushButton(this);
        // The pressed rule shows the same picture as hovering. ShowPresetDown relies on it: a
        // button set down looks lit without the mouse on it.
        b->setStyleSheet(QStringLiteral("QPushButton{border-image:url(%1%2);}"
                                        "QPushButton:hover{border-image:url(%1%3);}"
                                        "QPushButton:pressed{border-image:url(%1%3);}")
                             .arg(kStatic, QLatin1String(art.normal), QLatin1String(art.over)));
        b->setToolTip(GetLangString(QLatin1String(art.tip)));
        b->setFocusPolicy(Qt::NoFocus);
        m_buttons[size_t(i)] = b;
    }
    connect(m_buttons[Start], &QPushButton::clicked, this, &QScreenRecRect::StartScreenRecord);
    connect(m_buttons[FullScreen], &QPushButton::clicked, this, &QScreenRecRect::SetFullScreen);
    connect(m_buttons[Cancel], &QPushButton::clicked, this, &QScreenRecRect::CanceScreen);
    connect(m_buttons[Preset1024], &QPushButton::clicked, this, &QScreenRecRect::SetOneArelScreen);
    connect(m_buttons[Preset800], &QPushButton::clicked, this, &QScreenRecRect::SetTwoArelScreen);
    connect(m_buttons[Preset640], &QPushButton::clicked, this, &QScreenRecRect::SetThreeArelScreen);
}

void QScreenRecRect::SetKeepClear(std::function<QRegion()> areas)
{
    // The function is kept and called again at later layouts, so whatever it captures must live as
    // long as the frame or until it is replaced. An empty function brings back the plain layout.
    m_keepClear = std::move(areas);
    LayoutButtons();
}

void QScreenRecRect::LayoutButtons()
{
    // The areas come in screen coordinates and are shifted into the frame's. With the frame at
    // 560,220 a bar at 1300,800 becomes 740,580.
    m_layout = m_keepClear ? LayoutFor(size(), m_keepClear().translated(-geometry().topLeft())) : LayoutFor(size());
    // Has to follow the order of the Button enum, because the loop uses one index for areas,
    // buttons and pictures.
    const QRect areas[ButtonCount] = {m_layout.start,     m_layout.fullScreen, m_layout.preset1024,
                                      m_layout.preset800, m_layout.preset640,  m_layout.close};
    for (int i = 0; i < ButtonCount; ++i) {
        QPushButton *b = m_buttons[size_t(i)];
        b->setGeometry(areas[i]);
        const QPixmap picture(kStatic + QLatin1String(kButtonArt[i].mask));
        // The mask is scaled to the button, otherwise it would cut a shape of the picture's own
        // size. A picture that fails to load leaves the button's mask as it was.
        if (!picture.isNull())
            b->setMask(picture.scaled(areas[i].size()).mask());
    }
    // Comes after m_layout is set, because the shape function reads it. The constructor's first
    // layout runs before m_shape exists.
    if (m_shape)
        m_shape->Update();
    update();
}

void QScreenRecRect::resizeEvent(QResizeEvent *)
{
    LayoutButtons();
}

void QScreenRecRect::moveEvent(QMoveEvent *)
{
    // The row keeps clear of the bars wherever the frame is dragged.
    if (m_keepClear)
        LayoutButtons();
}

void QScreenRecRect::showEvent(QShowEvent *event)
{
    // The bars may have moved while the frame was hidden.
    if (m_keepClear)
        LayoutButtons();
    QWidget::showEvent(event);
}

// ---------------------------------------------------------------- recording

void QScreenRecRect::ShowMessage(const QString &text)
{
    // One box at most is kept: a new message replaces the last one. It is shown without waiting
    // for an answer, so callers run on at once.
    delete m_msgBox;
    m_msgBox = new QAboutDialog(nullptr, text);
    m_msgBox->setWindowModality(Qt::ApplicationModal);
    m_msgBox->show();
}

// Works in stages, each able to end it with false: check the path, fill the parameters, PreCap,
// hide the frame, Start. Note the order of the arguments: top comes before left, and bottom before
// right.
bool QScreenRecRect::StartRecord(QString path, int top, int left, int bottom, int right)
{
    if (m_handle == 0 || m_recording)
        return false;
    const int n = m_backend->GetAudioDevNum();
    ScreenRecParams p = RecordParamsBuilder::ScreenDefaults();
    // A cut name would put the file somewhere else than the user chose.
    if (!RecordParamsBuilder::SetPath(p.path, path)) {
        ovWriteInfo(4, "screen recording refused: the path is %d bytes", int(path.toUtf8().size()));
        ShowMessage(QStringLiteral("Screen capture failed!"));
        return false;
    }
    // Kept for StopRecord, whose messages name the file.
    m_savePath = path;
    const RecordSettings s = m_settings ? m_settings() : RecordSettings{};
    // An index outside 0..n-1, such as the default -1 or a device no longer counted, leaves the
    // audio device from ScreenDefaults in place.
    if (n > 0 && s.audioIndex >= 0 && s.audioIndex < n)
        p.audioDevice = s.audioIndex;
    p.frameRate = 20;
    p.left = left;
    p.top = top;
    // Both ends are included, hence the + 1: from 560 to 1359 is 800 pixels.
    p.width = right - left + 1;
    p.height = bottom - top + 1;
    p.compression = s.compression;
    p.window = int32_t(s.window);

    const int r = m_backend->PreCap(m_handle, p);
    if (r != 0) {
        // The file or the encoders are said with the file and why; the screen's failures as such.
        if (r == VIDRA_ERR_PATH || r == VIDRA_ERR_ENCODER)
            ShowMessage(RecordCannotStartText(path, RecordStartCauseOf(m_backend->GetStartError(m_handle))));
        else
            ShowMessage(QStringLiteral("Screen capture failed!"));
        if (BuildTraits::current().logFailedRecordPrepare)
            ovWriteInfo(4, "errCode=%d", r);
        return false;
    }
    // The grab takes whatever is on the screen there, this frame too.
    const bool wasVisible = isVisible();
    if (wasVisible) {
        hide();
        // Lets the hide take effect before the wait. User input is held back because m_recording
        // is still false here, and a click handled now could enter StartRecord a second time.
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        UiServices::instance().sleep(kUncoverDelay);
    }
    // A frame hidden above comes back only when the start fails; after a success it stays hidden
    // so that it is not in the picture.
    if (m_backend->Start(m_handle) != 0) {
        if (wasVisible)
            show();
        ShowMessage(RecordCannotStartText(path, RecordStartCauseOf(m_backend->GetStartError(m_handle))));
        return false;
    }
    m_recording = true;
    return true;
}

bool QScreenRecRect::StopRecord()
{
    if (m_handle != 0 && m_recording && m_backend->Stop(m_handle) != 0) {
        // The file could not be finished (its folder deleted meanwhile, a full disk): the
        // recording is over all the same, and said not to be saved.
        const int failure = m_backend->GetWriteError(m_handle);
        // Without a write error the recording counts as still running, so m_recording stays true
        // and the caller gets false.
        if (failure <= 0)
            return false;
        m_recording = false;
        ShowMessage(RecordStoppedText(failure, m_savePath));
        // True says that the recording is over, not that the file was saved; the message tells the
        // user about the loss.
        return true;
    }
    if (!FinishRecording())
        return false;
    // The words of the camera recording's box: both kinds end alike.
    ShowMessage(GetLangString(QStringLiteral("STRING_FileSaveTo")) + m_savePath);
    return true;
}

bool QScreenRecRect::FinishRecording()
{
    if (m_handle == 0 || m_backend->Stop(m_handle) != 0)
        return false;
    // Cleared only after Stop returned 0, so a failed stop still reads as recording.
    m_recording = false;
    return true;
}

void QScreenRecRect::StartScreenRecord()
{
    const QString folder = m_settings ? m_settings().folder : QString();
    const QString name = SaveFileNames::Ask(this, GetLangString(QStringLiteral("STRING_SAVE_AS")), folder,
                                            tr(SaveFileNames::kVideoFilter));
    if (name.isEmpty())
        return;
    // QRect's bottom() and right() are the last pixels inside, which is what StartRecord expects.
    const QRect g = geometry();
    if (!StartRecord(name, g.top(), g.left(), g.bottom(), g.right()))
        return;
    emit RecordStarted();
    hide();
}

// ---------------------------------------------------------------- sizes

void QScreenRecRect::ShowPresetDown(Button chosen)
{
    // Sets all four buttons, so the earlier choice is released. The buttons are not checkable and
    // Qt lifts a clicked one before its slot runs, so the slot has to press it again.
    for (Button b : {FullScreen, Preset1024, Preset800, Preset640})
        m_buttons[b]->setDown(b == chosen);
}

void QScreenRecRect::SetPreset(QSize size)
{
    // On a 1920 x 1040 area at 0,0 the 1024 x 768 preset lands at 448,136.
    const QRect a = GetAvailableRect();
    setGeometry(a.left() + (a.width() - size.width()) / 2, a.top() + (a.height() - size.height()) / 2,
                size.width(), size.height());
}

void QScreenRecRect::SetFullScreen()
{
    const QRect a = GetAvailableRect();
    setGeometry(0, 0, a.width(), a.height());
    ShowPresetDown(FullScreen);
    LayoutButtons();
}

void QScreenRecRect::SetOneArelScreen()
{
    SetPreset(QSize(1024, 768));
    ShowPresetDown(Preset1024);
    // Called directly because Qt holds back the resize event of a hidden widget until it is shown,
    // which would leave m_layout at the old size.
    LayoutButtons();
}

void QScreenRecRect::SetTwoArelScreen()
{
    SetPreset(QSize(800, 600));
    ShowPresetDown(Preset800);
    LayoutButtons();
}

void QScreenRecRect::SetThreeArelScreen()
{
    SetPreset(QSize(640, 480));
    ShowPresetDown(Preset640);
    LayoutButtons();
}

void QScreenRecRect::CanceScreen()
{
    hide();
    emit Cancelled();
}

void QScreenRecRect::restoreSlot()
{
    m_frameColor = Qt::black;
    const QRect a = GetAvailableRect();
    setGeometry(0, 0, a.width(), a.height());
    LayoutButtons();
}

void QScreenRecRect::setWightColorSlot()
{
    const QColor c = UiServices::instance().getColor(m_frameColor, this, QString(), {});
    // An invalid answer gives black instead of keeping the colour chosen before.
    m_frameColor = c.isValid() ? c : QColor(Qt::black);
}

void QScreenRecRect::setOpacitySlot()
{
    auto *dialog = new QDialog(this);
    // The dialog does not block and deletes itself with its slider when closed, so no pointer to
    // it is kept.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowTitle(GetLangString(QStringLiteral("STRING_OPICITY")));
    auto *slider = new QSlider(Qt::Horizontal, dialog);
    slider->setRange(0, 100);
    slider->setValue(m_opacityBase);
    slider->setGeometry(10, 10, 200, 20);
    dialog->show();
}

// ---------------------------------------------------------------- mouse and paint

bool QScreenRecRect::ApplyGeometry(const QRect &g)
{
    // kMinSide is 16 + 80 + 10 = 106, so a side of 106 is refused and 107 accepted. A refusal
    // leaves the whole geometry untouched.
    if (g.width() <= kMinSide || g.height() <= kMinSide)
        return false;
    setGeometry(g);
    LayoutButtons();
    return true;
}

void QScreenRecRect::mousePressEvent(QMouseEvent *event)
{
    m_dragging = true;
    m_pressPoint = event->position().toPoint();
    // The Cancel button covers this same rectangle, so the frame itself gets only the presses that
    // the button's mask lets through.
    if (m_layout.close.contains(m_pressPoint))
        hide();
}

void QScreenRecRect::mouseReleaseEvent(QMouseEvent *)
{
    m_dragging = false;
}

void QScreenRecRect::mouseMoveEvent(QMouseEvent *event)
{
    if (!m_dragging)
        return;
    const QPoint p = event->position().toPoint();
    const QRect g = geometry();
    QRect next = g;
    // The part being dragged is found from where the press began, not from where the pointer is
    // now, so a fast drag does not slip onto another part.
    if (m_layout.left.contains(m_pressPoint)) {
        // Moving the left edge moves the origin of the frame's coordinates too, so the press point
        // stays valid. Pressed at x 5 and dragged to 15, the edge moves by 10 and the pointer is
        // at 5 again.
        next.setLeft(g.left() + p.x() - m_pressPoint.x());
        ApplyGeometry(next);
    } else if (m_layout.top.contains(m_pressPoint)) {
        next.setTop(g.top() + p.y() - m_pressPoint.y());
        ApplyGeometry(next);
    } else if (m_layout.right.contains(m_pressPoint)) {
        next.setWidth(g.width() + p.x() - m_pressPoint.x());
        // Here the origin stays put, so the press point must follow the pointer or the same
        // distance would be added at each event. Dragging from 790 to 800 makes a width of 800
        // into 810; a pointer at 801 then adds 1, not 11. A refused size leaves the point alone,
        // which keeps the edge and the pointer in step.
        if (ApplyGeometry(next))
            m_pressPoint.setX(p.x());
    } else if (m_layout.bottom.contains(m_pressPoint)) {
        next.setHeight(g.height() + p.y() - m_pressPoint.y());
        if (ApplyGeometry(next))
            m_pressPoint.setY(p.y());
    } else if (m_layout.move.contains(m_pressPoint)) {
        // The origin travels with the frame, so the press point needs no update.
        move(g.topLeft() + p - m_pressPoint);
    }
}

void QScreenRecRect::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    QColor fill = kTint;
    // Only this copy is made faint; the pen and the handles use kTint at full strength.
    fill.setAlpha(28);
    painter.fillRect(rect(), fill);
    QPen pen(kTint, 2, Qt::DashLine);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    // Drawn one pixel inside, so that the two-pixel pen is not cut off at the window's border.
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
    for (const QRect &h : {m_layout.left, m_layout.top, m_layout.right, m_layout.bottom})
        painter.fillRect(h, kTint);
    painter.drawPixmap(m_layout.close, QPixmap(kStatic + QStringLiteral("close.png")));
}
