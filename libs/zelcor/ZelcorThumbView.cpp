#include "ZelcorThumbView.h"

#include "ZelcorControl.h"
#include "ZelcorDecodeJob.h"
#include "ZelcorDecodePool.h"
#include "ZelcorHandleTable.h"
#include "ZelcorThumbItem.h"

#include <QContextMenuEvent>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QThread>
#include <QtDebug>

#include <sys/stat.h>

namespace {

// The same pixmaps for the selected state: the view's highlight marks the
// selection, and the style need not tint a copy of every thumbnail it paints.
QIcon untinted(const QIcon& icon)
{
    QIcon out;
    for (const QSize& size : icon.availableSizes()) {
        const QPixmap pixmap = icon.pixmap(size);
        out.addPixmap(pixmap, QIcon::Normal);
        out.addPixmap(pixmap, QIcon::Selected);
    }
    return out;
}

QIcon untinted(const QPixmap& pixmap)
{
    QIcon out(pixmap);
    out.addPixmap(pixmap, QIcon::Selected);
    return out;
}

QIcon drawnPlaceholder(bool broken)
{
    const int side = ZelcorThumbView::kThumbSide;
    QPixmap pixmap(side, side);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(side * 0.1, side * 0.2, side * 0.8, side * 0.6);
    painter.setPen(QPen(QColor(150, 150, 150), 2));
    painter.setBrush(QColor(225, 225, 225));
    painter.drawRoundedRect(frame, 6, 6);
    if (broken) {
        painter.setPen(QPen(QColor(190, 80, 80), 3));
        painter.drawLine(frame.topLeft() + QPointF(12, 12), frame.bottomRight() - QPointF(12, 12));
        painter.drawLine(frame.topRight() + QPointF(-12, 12), frame.bottomLeft() + QPointF(12, -12));
    } else {
        // A mountain and a sun: a picture still to come.
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(180, 180, 180));
        const QPointF base = frame.bottomLeft();
        painter.drawPolygon(QPolygonF({base + QPointF(8, -6), base + QPointF(side * 0.32, -side * 0.38),
                                       base + QPointF(side * 0.56, -6)}));
        painter.drawEllipse(QPointF(frame.right() - side * 0.18, frame.top() + side * 0.16), side * 0.07,
                            side * 0.07);
    }
    return untinted(pixmap);
}

struct MenuTexts {
    QString edit, ocr, refresh;
};

MenuTexts menuTexts(int code)
{
    if (code == 1)
        return {QStringLiteral("编辑"), QStringLiteral("识别文字"), QStringLiteral("刷新")};
    return {QStringLiteral("Edit"), QStringLiteral("Recognize text"), QStringLiteral("Refresh")};
}

} // namespace

ZelcorThumbView::ZelcorThumbView(std::shared_ptr<ZelcorControl> control, QWidget* host)
    : QListWidget(host), control_(std::move(control)), host_(host),
      // One core stays with the GUI thread.
      pool_(std::make_unique<ZelcorDecodePool>(QThread::idealThreadCount() - 1))
{
    setObjectName(QStringLiteral("zelcorThumbView"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(kThumbSide, kThumbSide));
    setGridSize(QSize(kThumbSide + 28, kThumbSide + 44));
    setUniformItemSizes(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setLayoutMode(QListView::Batched);
    setBatchSize(200);

    placeholderIcon_ = drawnPlaceholder(false);
    brokenIcon_ = drawnPlaceholder(true);
    folderIcon_ = untinted(style()->standardIcon(QStyle::SP_DirIcon));
    fileIcon_ = untinted(style()->standardIcon(QStyle::SP_FileIcon));

    connect(this, &QListWidget::itemDoubleClicked, this, &ZelcorThumbView::onDoubleClicked);
    connect(this, &QListWidget::itemClicked, this, &ZelcorThumbView::onClicked);

    host->installEventFilter(this);
    control_->attachView(this);
    followHost();
    show();
}

ZelcorThumbView::~ZelcorThumbView()
{
    // Nothing may reach this view from now on: no posts, no queued decodes.
    control_->detachView();
    control_->advanceGeneration();
    // Drops queued decodes and waits, bounded, for running ones.
    pool_.reset();
    ZelcorHandleTable::instance().remove(control_->handle());
}

int ZelcorThumbView::addPath(const QByteArray& path)
{
    if (stopped_)
        return -1;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return -1;
    ZelcorThumbItem::Kind kind = ZelcorThumbItem::File;
    if (S_ISDIR(info.st_mode)) {
        kind = ZelcorThumbItem::Folder;
    } else if (ZelcorDecodeJob::knownImageSuffix(path)) {
        kind = ZelcorThumbItem::Picture;
    }
    auto* item = new ZelcorThumbItem(nextItemId_++, path, kind);
    item->setIcon(kind == ZelcorThumbItem::Folder ? folderIcon_ : placeholderIcon_);
    addItem(item);
    items_.insert(item->id(), item);
    if (kind != ZelcorThumbItem::Folder)
        queueDecode(item);
    return 0;
}

void ZelcorThumbView::queueDecode(ZelcorThumbItem* item)
{
    const uint64_t generation = control_->generation();
    item->setQueuedGeneration(generation);
    pool_->start(std::make_unique<ZelcorDecodeJob>(control_, item->id(), generation, item->path(),
                                                   QSize(kThumbSide, kThumbSide)));
}

void ZelcorThumbView::stopAdding()
{
    stopped_ = true;
    control_->advanceGeneration();
    pool_->clear();
}

void ZelcorThumbView::removeAllItems()
{
    control_->advanceGeneration();
    pool_->clear();
    items_.clear();
    clear();
}

void ZelcorThumbView::restart()
{
    stopped_ = false;
    const uint64_t generation = control_->generation();
    for (int row = 0; row < count(); ++row) {
        auto* thumb = static_cast<ZelcorThumbItem*>(item(row));
        if (thumb->state() == ZelcorThumbItem::Pending && thumb->queuedGeneration() != generation)
            queueDecode(thumb);
    }
}

void ZelcorThumbView::setLanguage(int code)
{
    language_ = code;
}

void ZelcorThumbView::followHost()
{
    if (host_)
        setGeometry(host_->rect());
}

void ZelcorThumbView::rightPress(QPoint point)
{
    const QPoint local = viewport()->mapFrom(host_ ? host_.data() : parentWidget(), point - control_->origin());
    auto* thumb = static_cast<ZelcorThumbItem*>(viewport()->rect().contains(local) ? itemAt(local) : nullptr);
    if (thumb)
        showMenu(thumb, viewport()->mapToGlobal(local));
    else
        clearSelection();
}

void ZelcorThumbView::runPosted()
{
    for (const ZelcorControl::Posted& fn : control_->takePosted(kPostedBatch))
        fn(this);
}

void ZelcorThumbView::applyDecoded(uint64_t itemId, uint64_t generation, bool picture, const QImage& image)
{
    if (generation != control_->generation())
        return;
    ZelcorThumbItem* item = items_.value(itemId);
    if (!item)
        return;
    if (!picture) {
        item->setKind(ZelcorThumbItem::File);
        item->setState(ZelcorThumbItem::Failed);
        item->setIcon(fileIcon_);
    } else if (image.isNull()) {
        item->setKind(ZelcorThumbItem::Picture);
        item->setState(ZelcorThumbItem::Failed);
        item->setIcon(brokenIcon_);
    } else {
        item->setKind(ZelcorThumbItem::Picture);
        item->setIcon(untinted(QPixmap::fromImage(image)));
        item->setState(ZelcorThumbItem::Decoded);
    }
}

bool ZelcorThumbView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        followHost();
    return QListWidget::eventFilter(watched, event);
}

void ZelcorThumbView::contextMenuEvent(QContextMenuEvent* event)
{
    auto* thumb = static_cast<ZelcorThumbItem*>(itemAt(viewport()->mapFromGlobal(event->globalPos())));
    showMenu(thumb, event->globalPos());
    event->accept();
}

void ZelcorThumbView::showMenu(ZelcorThumbItem* item, QPoint globalPos)
{
    const MenuTexts texts = menuTexts(language_);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("zelcorItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (item && item->kind() == ZelcorThumbItem::Picture) {
        const QByteArray path = item->path();
        QAction* edit = menu->addAction(texts.edit);
        edit->setObjectName(QStringLiteral("edit"));
        connect(edit, &QAction::triggered, this,
                [this, path] { callOut([path](ZelcorControl& c) { c.callEdit(path); }); });
        QAction* ocr = menu->addAction(texts.ocr);
        ocr->setObjectName(QStringLiteral("ocr"));
        connect(ocr, &QAction::triggered, this,
                [this, path] { callOut([path](ZelcorControl& c) { c.callOcr(path); }); });
    }
    QAction* refresh = menu->addAction(texts.refresh);
    refresh->setObjectName(QStringLiteral("refresh"));
    connect(refresh, &QAction::triggered, this, [this] { callOut([](ZelcorControl& c) { c.callUpdate(); }); });
    menu->popup(globalPos);
}

void ZelcorThumbView::onDoubleClicked(QListWidgetItem* item)
{
    auto* thumb = static_cast<ZelcorThumbItem*>(item);
    const QByteArray path = thumb->path();
    switch (thumb->kind()) {
    case ZelcorThumbItem::Folder:
        callOut([path](ZelcorControl& c) { c.callDbClick(path, 0); });
        break;
    case ZelcorThumbItem::Picture:
        callOut([path](ZelcorControl& c) { c.callDbClick(path, 1); });
        break;
    case ZelcorThumbItem::File:
        break;
    }
}

void ZelcorThumbView::onClicked(QListWidgetItem* item)
{
    const QByteArray path = static_cast<ZelcorThumbItem*>(item)->path();
    callOut([path](ZelcorControl& c) { c.callClick(path, 1); });
}

void ZelcorThumbView::callOut(std::function<void(ZelcorControl&)> fn)
{
    // The control outlives the call even when the callback deletes the host.
    QMetaObject::invokeMethod(
        this, [control = control_, fn = std::move(fn)] { fn(*control); }, Qt::QueuedConnection);
}
