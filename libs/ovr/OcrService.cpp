/*
 * Forwards recognition calls to one current worker, which init creates and deinit removes. Those
 * calls copy the shared pointer under the mutex and use it unlocked, so the worker object outlives
 * a concurrent deinit. The language mask is kept across workers.
 */
#include "OcrService.h"

#include "ov.h"

OcrService &OcrService::instance()
{
    static OcrService service;
    return service;
}

std::shared_ptr<OcrWorker> OcrService::worker()
{
    std::lock_guard lock(m_mutex);
    return m_worker;
}

int OcrService::init()
{
    std::lock_guard lock(m_mutex);
    if (!m_worker) {
        auto worker = std::make_shared<OcrWorker>(m_watch);
        worker->start();
        m_worker = std::move(worker);
        // A new worker has loaded nothing, so even an unchanged mask must reach prepare again.
        m_preparedMask = -1;
    }
    return 0;
}

int OcrService::deinit()
{
    std::shared_ptr<OcrWorker> worker;
    {
        std::lock_guard lock(m_mutex);
        // Stopped only after unlocking: stop may wait for a callback that itself calls in here.
        worker = std::move(m_worker);
    }
    if (!worker)
        return 0;
    if (!worker->stop()) {
        ovWriteInfo(1, "ovr: recognition worker not stopped");
        return -1;
    }
    return 0;
}

void OcrService::setLoadedHook(void (*hook)(void *), void *user)
{
    std::lock_guard lock(m_mutex);
    m_watch.loaded = hook;
    m_watch.user = user;
}

int OcrService::setLanguageMask(int mask)
{
    m_mask = mask;
    {
        std::lock_guard lock(m_mutex);
        if (m_worker && m_preparedMask != mask) {
            m_preparedMask = mask;
            m_worker->prepare(mask);
        }
    }
    // Bits 0 to 11 count: 0x1001 gives 0, 0x1000 gives -1 though already stored.
    return (mask & 0xFFF) ? 0 : -1;
}

int OcrService::recognizerLoads(int timeoutMs, bool *ready)
{
    const auto w = worker();
    *ready = false;
    return w ? w->loads(std::chrono::milliseconds(timeoutMs), ready) : -1;
}

int OcrService::discern(CamImage img, const int rect[4], OvrOcrCallback cb, void *user)
{
    const auto w = worker();
    // The mask is passed by value, so later changes leave this run alone.
    return w ? w->discern(img, rect, m_mask, cb, user) : -1;
}

int OcrService::plainText(char16_t *buf, int capacity)
{
    const auto w = worker();
    return w ? w->plainText(buf, capacity) : -1;
}

int OcrService::save(const char *path)
{
    const auto w = worker();
    return w ? w->save(path) : -1;
}
