/*
 * Shows the entries as a grid and has thumbnails decoded for the rows in sight and a limited
 * number around them. Adding, scrolling, resizing and restarting can post one queued pass,
 * queueWanted, which chooses the rows and hands the missing thumbnails to the pool. Results come
 * back through applyDecoded, which fills the cache and has the row painted again. The control's
 * generation ties the two ends together: once it moves on, results of earlier jobs are dropped.
 */
#include "ZelcorThumbView.h"

#include "ZelcorControl.h"
#include "ZelcorDecodeJob.h"
#include "ZelcorDecodePool.h"
#include "ZelcorHandleTable.h"
#include "ZelcorThumbModel.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QPainter>
#include <QStyle>
#include <QThread>

#include <algorithm>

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
    // Fractions of the side: at 100 the frame spans 10 to 90 across and 20 to 80 down. Pen widths
    // and the cross's insets stay fixed in pixels.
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
        // Downwards is positive, so negative offsets rise from the frame's lower edge: at a side
        // of 100 the peak lies 32 in from the left and 38 up.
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
    // Code 1 selects Chinese; every other value falls back to English.
    if (code == 1)
        return {QStringLiteral("编辑"), QStringLiteral("识别文字"), QStringLiteral("刷新")};
    return {QStringLiteral("Edit"), QStringLiteral("Recognize text"), QStringLiteral("Refresh")};
}

} // namespace

ZelcorThumbView::ZelcorThumbView(std::shared_ptr<ZelcorControl> control, QWidget* host)
    : QListView(host), control_(std::move(control)), host_(host),
      // One core stays with the GUI thread.
      pool_(std::make_unique<ZelcorDecodePool>(QThread::idealThreadCount() - 1))
{
    setObjectName(QStringLiteral("zelcorThumbView"));
    setViewMode(QListView::IconMode);
    setMovement(QListView::Static);
    setResizeMode(QListView::Adjust);
    setIconSize(QSize(kThumbSide, kThumbSide));
    // The model gets the same kTile, so the size an entry reports and its grid cell agree.
    setGridSize(kTile);
    // One size for all, so a folder of any size is laid out at once; each entry says it is that
    // size itself, since a view takes the size of all from the first entry's look.
    setUniformItemSizes(true);
    setWordWrap(true);
    setTextElideMode(Qt::ElideMiddle);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Entries are laid out 200 at a time with events handled in between, so a long list does not
    // hold up the GUI thread.
    setLayoutMode(QListView::Batched);
    setBatchSize(200);

    ZelcorThumbModel::Icons icons{drawnPlaceholder(false), drawnPlaceholder(true),
                                  untinted(style()->standardIcon(QStyle::SP_DirIcon)),
                                  untinted(style()->standardIcon(QStyle::SP_FileIcon))};
    model_ = std::make_unique<ZelcorThumbModel>(cache_, std::move(icons), kTile);
    setModel(model_.get());

    connect(this, &QListView::doubleClicked, this, &ZelcorThumbView::onDoubleClicked);
    connect(this, &QListView::clicked, this, &ZelcorThumbView::onClicked);

    // The view sets its own geometry: the filter catches later resizes of the host, followHost
    // takes the size it has now.
    host->installEventFilter(this);
    control_->attachView(this);
    followHost();
    // A child added to a parent already on screen stays hidden until it is shown itself.
    show();
}

ZelcorThumbView::~ZelcorThumbView()
{
    // Nothing may reach this view from now on: no posts, no queued decodes.
    control_->detachView();
    control_->advanceGeneration();
    // Drops queued decodes and waits, bounded, for running ones.
    pool_.reset();
    // The selection and the view let go of the entries before they go.
    setModel(nullptr);
    // From here the handle finds nothing; control_ still keeps the control alive through the rest
    // of the destruction.
    ZelcorHandleTable::instance().remove(control_->handle());
}

// Returns 0 when an entry was added, -1 when adding is stopped or stat fails. stat follows links,
// so a link to a folder counts as a folder and a dangling one is refused.
int ZelcorThumbView::addPath(const QByteArray& path)
{
    if (stopped_)
        return -1;
    struct stat info {};
    if (::stat(path.constData(), &info) != 0)
        return -1;
    // Only a first guess by suffix: a file left as File is still decoded once wanted, and
    // applyDecoded then settles the kind.
    ZelcorThumbItem::Kind kind = ZelcorThumbItem::File;
    if (S_ISDIR(info.st_mode)) {
        kind = ZelcorThumbItem::Folder;
    } else if (ZelcorDecodeJob::knownImageSuffix(path)) {
        kind = ZelcorThumbItem::Picture;
    }
    model_->append(ZelcorThumbItem(ZelcorThumbKey::of(path, info), kind));
    // Only a row that falls among those wanted changes what is decoded.
    if (wanted_.second < 0 || model_->count() - 1 <= wanted_.first + kWantedRows)
        wantLater();
    return 0;
}

void ZelcorThumbView::stopAdding()
{
    stopped_ = true;
    // Makes results of jobs still running stale. Entries whose jobs are dropped keep the old
    // generation, which no longer matches, so a pass after restart queues them again.
    control_->advanceGeneration();
    pool_->clear();
}

void ZelcorThumbView::removeAllItems()
{
    // Done before the entries go: a late result names its row by number, and that row may by then
    // belong to another entry.
    control_->advanceGeneration();
    pool_->clear();
    model_->clear();
    // With no rows wanted, the next addPath is sure to ask for a pass.
    sight_ = wanted_ = {-1, -1};
}

void ZelcorThumbView::restart()
{
    stopped_ = false;
    wantLater();
}

void ZelcorThumbView::wantLater()
{
    // Many adds or scroll steps in one turn of the event loop share one pass. The flag is cleared
    // as the pass begins, so changes made during it can post another.
    if (wantQueued_)
        return;
    wantQueued_ = true;
    QMetaObject::invokeMethod(this, &ZelcorThumbView::queueWanted, Qt::QueuedConnection);
}

std::pair<int, int> ZelcorThumbView::rowsInSight() const
{
    // Probed on a grid finer than the items': every item in sight is hit somewhere.
    const QRect area = viewport()->rect();
    // A cell 150 wide puts the probes 50 apart; the floor of 8 keeps the step above zero when no
    // grid is set. The loops run one step past the edge and the probe is pulled back: at a width
    // of 220 the last one, 250, becomes 219.
    const int stepX = std::max(8, gridSize().width() / 3);
    const int stepY = std::max(8, gridSize().height() / 3);
    // Stays -1 when no probe hits an entry, which queueWanted tests for.
    int first = -1;
    int last = -1;
    for (int y = 0; y < area.height() + stepY; y += stepY)
        for (int x = 0; x < area.width() + stepX; x += stepX) {
            const QModelIndex at = indexAt(QPoint(std::min(x, area.width() - 1), std::min(y, area.height() - 1)));
            if (!at.isValid())
                continue;
            first = first < 0 ? at.row() : std::min(first, at.row());
            last = std::max(last, at.row());
        }
    return {first, last};
}

void ZelcorThumbView::queueWanted()
{
    wantQueued_ = false;
    const int count = model_->count();
    if (stopped_ || count == 0)
        return;
    // Carries out a layout still pending, since indexAt answers from the positions it computes.
    executeDelayedItemsLayout();
    std::pair<int, int> sight = rowsInSight();
    if (sight.first < 0)
        sight = {0, 0}; // nothing laid out yet: the view stands at its top
    // Were kWantedRows 60 and rows 100 to 119 in sight, 40 would be spare: 13 before and 27 after,
    // giving rows 87 to 146.
    const int spare = std::max(0, kWantedRows - (sight.second - sight.first + 1));
    // Rows ahead first: a user scrolls on more often than back.
    int first = sight.first - spare / 3;
    int last = sight.second + (spare - spare / 3);
    // What is cut off at the top is added at the bottom, so the number of rows holds: -5 to 54
    // becomes 0 to 59.
    if (first < 0) {
        last -= first;
        first = 0;
    }
    // The same at the other end: with 100 entries, 50 to 109 becomes 40 to 99. A list shorter than
    // the window is taken whole.
    if (last >= count) {
        first = std::max(0, first - (last - count + 1));
        last = count - 1;
    }
    const uint64_t generation = control_->generation();
    // The generation belongs in this test: stopAdding empties the queue while the rows stay the
    // same, and without it a restart would queue nothing.
    if (sight == sight_ && std::pair(first, last) == wanted_ && generation == wantedGeneration_)
        return;
    sight_ = sight;
    wanted_ = {first, last};
    wantedGeneration_ = generation;

    // Asked again in the new order: the jobs not yet started go back.
    for (const std::unique_ptr<ZelcorDecodeJob>& job : pool_->takeQueued())
        if (job->row() < count)
            model_->item(job->row()).setQueuedGeneration(0);
    // In sight from the top down, then the rows after, then those before, nearest first: 100 to
    // 119, 120 to 146, 99 back to 87.
    std::vector<int> order;
    order.reserve(size_t(last - first + 1));
    for (int row = sight.first; row <= sight.second; ++row)
        order.push_back(row);
    for (int row = sight.second + 1; row <= last; ++row)
        order.push_back(row);
    for (int row = sight.first - 1; row >= first; --row)
        order.push_back(row);
    for (const int row : order) {
        const ZelcorThumbItem& entry = model_->item(row);
        // A job already running was not handed back, so its entry still carries this generation
        // and is not queued twice.
        if (entry.wantsThumbnail() && !cache_.find(entry.key()) && entry.queuedGeneration() != generation)
            queueDecode(row);
    }
    // The wanted ones are the last the budget lets go, those in sight the very last.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        cache_.use(model_->item(*it).key());
}

void ZelcorThumbView::queueDecode(int row)
{
    const uint64_t generation = control_->generation();
    ZelcorThumbItem& entry = model_->item(row);
    // Marks the job as out, so later passes skip the row until applyDecoded or a handed back job
    // resets the mark.
    entry.setQueuedGeneration(generation);
    pool_->start(std::make_unique<ZelcorDecodeJob>(control_, row, generation, entry.key(), QSize(kThumbSide, kThumbSide)));
}

void ZelcorThumbView::setLanguage(int code)
{
    // Read when a menu is built; one already open keeps its texts.
    language_ = code;
}

void ZelcorThumbView::followHost()
{
    if (host_)
        setGeometry(host_->rect());
}

void ZelcorThumbView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    // The new position may bring other rows into sight; the pass itself runs later, so a run of
    // scroll steps costs one.
    wantLater();
}

void ZelcorThumbView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    wantLater();
}

void ZelcorThumbView::rightPress(QPoint point)
{
    // Taking the origin off gives host coordinates: with the origin at (300, 40), the point (320,
    // 60) is (20, 20) in the host. mapFrom needs an ancestor of the viewport, which the host is.
    const QPoint local = viewport()->mapFrom(host_ ? host_.data() : parentWidget(), point - control_->origin());
    // A point outside the viewport counts as empty space, which clears the selection here, whereas
    // contextMenuEvent opens a menu there.
    const QModelIndex at = viewport()->rect().contains(local) ? indexAt(local) : QModelIndex();
    if (at.isValid())
        showMenu(at.row(), viewport()->mapToGlobal(local));
    else
        clearSelection();
}

void ZelcorThumbView::runPosted()
{
    for (const ZelcorControl::Posted& fn : control_->takePosted(kPostedBatch))
        fn(this);
}

void ZelcorThumbView::applyDecoded(int row, uint64_t generation, const ZelcorThumbKey& key, bool picture,
                                   const QImage& image)
{
    // Generation, row and key must all still match, or the result is dropped with the entry
    // untouched.
    if (generation != control_->generation() || row >= model_->count())
        return;
    ZelcorThumbItem& entry = model_->item(row);
    if (!(entry.key() == key))
        return;
    // The job is no longer out, so a later pass may ask again should the cache let this thumbnail
    // go.
    entry.setQueuedGeneration(0);
    // The decode outranks the suffix. No picture gives the file icon, a picture without an image
    // the broken one, and both count as failed, so neither is tried again.
    if (!picture) {
        entry.setKind(ZelcorThumbItem::File);
        entry.setFailed();
    } else if (image.isNull()) {
        entry.setKind(ZelcorThumbItem::Picture);
        entry.setFailed();
    } else {
        entry.setKind(ZelcorThumbItem::Picture);
        // The cache is charged for the image's own bytes: 256 by 256 at 4 bytes a pixel is 262144.
        cache_.insert(key, untinted(QPixmap::fromImage(image)), image.sizeInBytes());
    }
    model_->changed(row);
}

bool ZelcorThumbView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == host_ && event->type() == QEvent::Resize)
        followHost();
    // The event is passed on rather than consumed, so the host still handles its own resize.
    return QListView::eventFilter(watched, event);
}

void ZelcorThumbView::contextMenuEvent(QContextMenuEvent* event)
{
    const QModelIndex at = indexAt(viewport()->mapFromGlobal(event->globalPos()));
    // Row -1 stands for empty space and gives a menu with the refresh action alone.
    showMenu(at.isValid() ? at.row() : -1, event->globalPos());
    event->accept();
}

void ZelcorThumbView::showMenu(int row, QPoint globalPos)
{
    const MenuTexts texts = menuTexts(language_);
    // popup returns at once, so the menu must outlive this method: it deletes itself on closing,
    // or goes with the view as its parent.
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("zelcorItemMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (row >= 0 && model_->item(row).kind() == ZelcorThumbItem::Picture) {
        // Copied into the actions, since the row may hold another entry, or none, by the time one
        // is chosen.
        const QByteArray path = model_->item(row).path();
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

void ZelcorThumbView::onDoubleClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    const ZelcorThumbItem& entry = model_->item(index.row());
    const QByteArray path = entry.path();
    // A folder is reported with 0 and a picture with 1; a double click on another file reports
    // nothing.
    switch (entry.kind()) {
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

void ZelcorThumbView::onClicked(const QModelIndex& index)
{
    if (!index.isValid())
        return;
    // Unlike a double click, a single one is reported whatever the entry's kind.
    const QByteArray path = model_->item(index.row()).path();
    callOut([path](ZelcorControl& c) { c.callClick(path, 1); });
}

// Queued, so the callback runs from the event loop after the mouse or menu handler has returned;
// deleting the host then does not destroy the view inside its own handler. If the view goes first,
// Qt discards the pending call.
void ZelcorThumbView::callOut(std::function<void(ZelcorControl&)> fn)
{
    // The control outlives the call even when the callback deletes the host.
    QMetaObject::invokeMethod(
        this, [control = control_, fn = std::move(fn)] { fn(*control); }, Qt::QueuedConnection);
}
