/*
 * Shows the newest frame in a small window and, on a mouse press, drags a picture out of it.
 * Frames go from setImage into m_feed, whose queued signal runs timerRepaint; that and paintEvent
 * both take them through AdoptNewestFrame into m_image. The drag does not use m_image: StartDrag
 * checks the temporary folder, PrepareDrag has the device write a new file there, and the drop
 * carries that file's URL.
 */
#include "QSnapWidget.h"

#include "GuiThreadCheck.h"

#include "FailureTexts.h"
#include "LangPackage.h"
#include "ScreenMetrics.h"
#include "TempFolder.h"
#include "UiServices.h"
#include "VideoDevice.h"

#include <QDateTime>
#include <QDir>
#include <QDrag>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QRandomGenerator>
#include <QUrl>

QSnapWidget::QSnapWidget(QWidget *parent, VideoDevice *device, CaptureSource values)
    : QWidget(parent, Qt::FramelessWindowHint | Qt::SubWindow | Qt::WindowStaysOnTopHint)
    , m_device(device)
    , m_values(std::move(values))
{
    const double s = GetScaleFactor();
    resize(int(300 * s), int(260 * s));
    const QRect avail = GetAvailableRect();
    move(int(avail.width() - 450 * s), int(avail.height() - 320 * s));
    setCursor(Qt::OpenHandCursor);
    // Queued, so timerRepaint runs from the event loop and neither its message box nor its repaint
    // starts inside setImage.
    connect(&m_feed, &FrameSlot::FrameReady, this, &QSnapWidget::timerRepaint, Qt::QueuedConnection);
}

QSnapWidget::~QSnapWidget() = default;

void QSnapWidget::setImage(const QImage &image)
{
    if (!CheckGuiThread("QSnapWidget::setImage"))
        return;
    m_feed.Offer(image);
}

void QSnapWidget::ShowImageEmpty(QWidget *parent)
{
    // Should more frames arrive before the call returns, this flag makes AdoptNewestFrame ignore
    // empty ones and keeps timerRepaint from opening a second box.
    m_emptyBoxShown = true;
    UiServices::instance().information(parent, GetLangString(QStringLiteral("STRING_TITLE")),
                                       GetLangString(QStringLiteral("STRING_ImageEmpty")));
    m_emptyBoxShown = false;
}

void QSnapWidget::AdoptNewestFrame()
{
    if (!CheckGuiThread("QSnapWidget::AdoptNewestFrame"))
        return;
    FrameSlot::Taken taken = m_feed.Take();
    if (taken.fresh)
        m_image = std::move(taken.image);
    // paintEvent may be the one that takes an empty frame, and a box must not open during
    // painting, so the flag holds the news for timerRepaint.
    m_emptyWaiting = m_emptyWaiting || (taken.empty && !m_emptyBoxShown);
}

void QSnapWidget::timerRepaint()
{
    m_feed.RepaintTaken();
    AdoptNewestFrame();
    if (m_emptyWaiting && !m_emptyBoxShown) {
        m_emptyWaiting = false;
        ShowImageEmpty(this);
    }
    // Asked only after the box, during which hideEvent may have turned the feed off.
    if (m_feed.IsActive())
        repaint();
}

void QSnapWidget::paintEvent(QPaintEvent *)
{
    AdoptNewestFrame();
    QPainter painter(this);
    if (!m_image.isNull())
        painter.drawImage(rect(), m_image);
}

void QSnapWidget::hideEvent(QHideEvent *event)
{
    m_feed.SetActive(false);
    QWidget::hideEvent(event);
}

void QSnapWidget::mousePressEvent(QMouseEvent *)
{
    setCursor(Qt::ClosedHandCursor);
    StartDrag();
}

// Returns the file's URL and a drag picture, or nullopt with the reason in outcome: NoPicture when
// the device, the values or the folder is missing or the file does not load, otherwise what
// CaptureToFile reported.
std::optional<QSnapWidget::DragData> QSnapWidget::PrepareDrag(CaptureOutcome *outcome)
{
    CaptureOutcome unused = CaptureOutcome::NoPicture;
    CaptureOutcome &result = outcome ? *outcome : unused;
    result = CaptureOutcome::NoPicture;
    if (!m_device || !m_values)
        return std::nullopt;
    const QString folder = TempFolder::Path();
    if (folder.isEmpty())
        return std::nullopt;
    const CaptureValues v = m_values();
    const int r = int(QRandomGenerator::global()->bounded(10000u));
    DragData data;
    // With r at 42 and the format jpg the name is image000042.jpg; the number can repeat, hence
    // the removal before the capture.
    data.path = TempFolder::File(QStringLiteral("image0000%1.%2").arg(r).arg(v.format));
    QFile::remove(data.path);
    result = m_device->CaptureToFile(data.path, v.crop, v.selection, v.deskew, v.angle, 0);
    if (result != CaptureOutcome::Saved) {
        QFile::remove(data.path); // nothing half-written stays behind
        return std::nullopt;
    }
    QPixmap pixmap;
    // An old file of the same name was removed above: what loads is this capture.
    if (!QFile::exists(data.path) || !pixmap.load(data.path)) {
        result = CaptureOutcome::NoPicture;
        return std::nullopt;
    }
    data.mime = std::make_unique<QMimeData>();
    data.mime->setUrls({QUrl::fromLocalFile(data.path)});
    const QPixmap scaled = pixmap.scaledToWidth(200, Qt::FastTransformation);
    data.picture = QPixmap(scaled.size());
    data.picture.fill(Qt::transparent);
    QPainter painter(&data.picture);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.drawPixmap(0, 0, scaled);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    // DestinationIn keeps the picture's colours and multiplies its alpha by 180/255, leaving it
    // about 71 percent opaque; the black itself does not show.
    painter.fillRect(data.picture.rect(), QColor(0, 0, 0, 180));
    painter.end();
    return data;
}

void QSnapWidget::StartDrag()
{
    // A folder that cannot take the picture is named: the camera may well have one.
    const QString folder = TempFolder::Path();
    const auto cannotSave = [](const QString &where) {
        UiServices::instance().critical(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                        SnapshotCannotSaveText(where));
    };
    if (folder.isEmpty() || !QFileInfo(folder).isDir() || !QFileInfo(folder).isWritable()) {
        cannotSave(folder.isEmpty() ? QDir::tempPath() : folder);
        return;
    }
    CaptureOutcome outcome = CaptureOutcome::NoPicture;
    std::optional<DragData> data = PrepareDrag(&outcome);
    if (!data && (outcome == CaptureOutcome::NotSaved || outcome == CaptureOutcome::DiskFull)) {
        cannotSave(folder); // a full disk: the folder is there, the picture did not fit
        return;
    }
    if (!data) {
        UiServices::instance().information(nullptr, GetLangString(QStringLiteral("STRING_TITLE")),
                                           GetLangString(QStringLiteral("STRING_ImageEmpty")));
        return;
    }
    // The drag and its data are the toolkit's from here on: on X11 the target asks for the
    // file only after exec returns, so deleting them here would send it an empty drop.
    auto *drag = new QDrag(this);
    // QDrag takes ownership of the mime data, so the unique_ptr has to let go of it or it would be
    // deleted twice.
    drag->setMimeData(data->mime.release());
    drag->setPixmap(data->picture);
    UiServices::instance().execDrag(drag, Qt::CopyAction | Qt::MoveAction, Qt::CopyAction);
}
