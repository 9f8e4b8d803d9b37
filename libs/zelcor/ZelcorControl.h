#pragma once

#include "zelcor.h"

#include <QByteArray>
#include <QPoint>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>
#include <deque>

class ZelcorThumbView;

// What one handle stands for: the registered callbacks, the decode generation
// and the view once the host is filled. Shared by the handle table, the view
// and the decode jobs; safe from any thread.
class ZelcorControl {
public:
    explicit ZelcorControl(int handle) : handle_(handle) {}
    ZelcorControl(const ZelcorControl&) = delete;
    ZelcorControl& operator=(const ZelcorControl&) = delete;

    int handle() const { return handle_; }

    void setDbClick(ZqcDbClickCallback callback, void* user);
    void setClick(ZqcClickCallback callback, void* user);
    void setUpdate(ZqcUpdateCallback callback, void* user);
    void setEdit(ZqcPathCallback callback, void* user);
    void setOcr(ZqcPathCallback callback, void* user);

    // Each reads its callback under the lock and calls it without it.
    void callDbClick(const QByteArray& path, int mode) const;
    void callClick(const QByteArray& path, int button) const;
    void callUpdate() const;
    void callEdit(const QByteArray& path) const;
    void callOcr(const QByteArray& path) const;

    // Decode results carry the generation they were queued under; a stop or a
    // clear advances it so late results are dropped and queued jobs skip work.
    uint64_t generation() const { return generation_.load(std::memory_order_acquire); }
    uint64_t advanceGeneration() { return generation_.fetch_add(1, std::memory_order_acq_rel) + 1; }

    // Set by the view's constructor and cleared first thing in its destructor.
    bool attachView(ZelcorThumbView* view);
    void detachView();
    ZelcorThumbView* viewOnGuiThread() const;

    // Runs fn on the GUI thread against the view, later; false when there is
    // no view. Calls wait here, under the lock, and the view is only nudged
    // to take them, so no data crosses threads outside the lock. The lock
    // also keeps the view alive while it is nudged.
    using Posted = std::function<void(ZelcorThumbView*)>;
    bool post(Posted fn);
    // On the GUI thread: up to max waiting calls, oldest first; nudges the
    // view again when more remain.
    std::vector<Posted> takePosted(size_t max);

    QPoint origin() const;
    void setOrigin(QPoint origin);

private:
    const int handle_;
    mutable std::mutex mutex_;
    ZqcDbClickCallback dbClick_ = nullptr;
    void* dbClickUser_ = nullptr;
    ZqcClickCallback click_ = nullptr;
    ZqcUpdateCallback update_ = nullptr;
    ZqcPathCallback edit_ = nullptr;
    ZqcPathCallback ocr_ = nullptr;
    ZelcorThumbView* view_ = nullptr;
    std::deque<Posted> posted_;
    QPoint origin_;
    std::atomic<uint64_t> generation_{1};
};
