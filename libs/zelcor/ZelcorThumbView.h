#pragma once

#include "ZelcorThumbCache.h"
#include "ZelcorThumbKey.h"

#include <QByteArray>
#include <QImage>
#include <QListView>
#include <QPointer>

#include <cstdint>
#include <functional>
#include <memory>

class ZelcorControl;
class ZelcorDecodePool;
class ZelcorThumbModel;

// The thumbnail grid living in the host window. GUI thread only; decodes run on its own pool.
// Any number of files can be listed: an entry holds no picture. Thumbnails are made for the rows
// around those in sight (those in sight first) and kept within a fixed budget; scrolled to again,
// the ones let go are made again. Every callback is called from a queued call, once this view's
// own handler has returned, so the callback may clear and refill it or even delete the host.
class ZelcorThumbView : public QListView {
    Q_OBJECT
public:
    ZelcorThumbView(std::shared_ptr<ZelcorControl> control, QWidget* host);
    ~ZelcorThumbView() override;

    // -1 while stopped or when the path does not exist.
    int addPath(const QByteArray& path);
    void stopAdding();
    void removeAllItems();
    void restart();
    void setLanguage(int code);
    void followHost();
    void rightPress(QPoint point);

    void applyDecoded(int row, uint64_t generation, const ZelcorThumbKey& key, bool picture, const QImage& image);

    static constexpr int kThumbSide = 128;
    // Every entry's place: its thumbnail or mark and two lines of its name below.
    static constexpr QSize kTile{kThumbSide + 28, kThumbSide + 44};
    // Rows whose thumbnails are made and kept around those in sight: a few screens' worth.
    static constexpr int kWantedRows = 480;
    // What the kept thumbnails may take: the wanted rows at the largest thumbnail, and room
    // for results that arrive after the view moved on.
    static constexpr qint64 kCacheBytes = qint64(kWantedRows) * kThumbSide * kThumbSide * 4 * 3 / 2;
    // Posted calls run in batches of this many, so the GUI thread never stalls long.
    static constexpr size_t kPostedBatch = 16;

    // Runs what other threads posted through the control.
    Q_INVOKABLE void runPosted();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    // The rows in sight, first and last; (-1, -1) when none is laid out yet.
    std::pair<int, int> rowsInSight() const;
    // Soon, once: the rows to make thumbnails for, those in sight first.
    void wantLater();
    void queueWanted();
    void queueDecode(int row);
    void showMenu(int row, QPoint globalPos);
    void onDoubleClicked(const QModelIndex& index);
    void onClicked(const QModelIndex& index);
    // Runs fn against the control later, from the event loop.
    void callOut(std::function<void(ZelcorControl&)> fn);

    std::shared_ptr<ZelcorControl> control_;
    QPointer<QWidget> host_;
    std::unique_ptr<ZelcorDecodePool> pool_;
    ZelcorThumbCache cache_{kCacheBytes};
    std::unique_ptr<ZelcorThumbModel> model_;
    bool stopped_ = false;
    bool wantQueued_ = false;
    // The rows last asked for: in sight, and all wanted; the generation they were asked under.
    std::pair<int, int> sight_{-1, -1};
    std::pair<int, int> wanted_{-1, -1};
    uint64_t wantedGeneration_ = 0;
    int language_ = 3;
};
