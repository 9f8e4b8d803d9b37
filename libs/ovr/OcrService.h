#pragma once
// The library's text recognition: the current worker and the language choice.
#include "OcrWorker.h"

#include <atomic>
#include <memory>
#include <mutex>

class OcrService {
public:
    static OcrService &instance();

    int init();
    int deinit();
    int setLanguageMask(int mask);
    int discern(CamImage img, const int rect[4], OvrOcrCallback cb, void *user);
    int plainText(char16_t *buf, int capacity);
    int save(const char *path);
    int recognizerLoads(int timeoutMs, bool *ready);
    // Recognizers made by every worker so far that still exist.
    int recognizers() const { return m_watch.recognizers->load(); }
    // For workers started from now on.
    void setLoadedHook(void (*hook)(void *), void *user);

private:
    OcrService() = default;
    std::shared_ptr<OcrWorker> worker();

    std::mutex m_mutex;
    std::shared_ptr<OcrWorker> m_worker;
    std::atomic<int> m_mask{1};
    int m_preparedMask = -1; // under m_mutex
    OcrWorker::LoadWatch m_watch; // under m_mutex, but for the shared count
};
