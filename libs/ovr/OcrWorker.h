#pragma once
// One recognition thread with its own recognizer, and the result of its last run.
#include "PixelBuffer.h"
#include "ov.h"
#include "ovr.h"

#include <opencv2/core.hpp>

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace tesseract {
class TessBaseAPI;
}
class PageOrientation;

class OcrWorker : public std::enable_shared_from_this<OcrWorker> {
public:
    // Who watches the recognizers: each one the worker makes counts in `recognizers` while it
    // exists, and `loaded` (when set) runs on the loading thread once a load has handed its
    // recognizer over.
    struct LoadWatch {
        std::shared_ptr<std::atomic<int>> recognizers = std::make_shared<std::atomic<int>>(0);
        void (*loaded)(void *) = nullptr;
        void *user = nullptr;
    };

    OcrWorker();
    explicit OcrWorker(LoadWatch watch);
    ~OcrWorker();
    OcrWorker(const OcrWorker &) = delete;
    OcrWorker &operator=(const OcrWorker &) = delete;

    void start();
    // Cancels the run and waits (bounded) until the thread has reported and ended.
    // From a callback on the worker itself it only silences and ends the thread.
    // False when the thread did not end in time.
    bool stop();

    // Starts loading the recognizer for the mask's languages in the background, unless it is
    // held or loading already; the next recognition in those languages takes it.
    void prepare(int languageMask);
    // Loads started so far; with ready set when the newest ended within bound.
    int loads(std::chrono::milliseconds bound, bool *ready);

    // See ovrDiscernOcr.
    int discern(CamImage img, const int rect[4], int languageMask, OvrOcrCallback cb, void *user);
    int plainText(char16_t *buf, int capacity);
    int save(const char *path);

private:
    struct Job {
        PixelBuffer pixels; // blue-first or grey rows, tightly packed
        int width = 0;
        int height = 0;
        int channels = 0;
        int languageMask = 0;
        OvrOcrCallback cb = nullptr;
        void *user = nullptr;
    };
    enum class State { None, Running, Failed, Done };

    static bool copyRegion(CamImage img, const int rect[4], Job &job);
    void loop();
    void process(Job &job);
    int recognize(Job &job, int &lastPercent);
    void report(const Job &job, int type, int value);
    void finish(const Job &job, int result);
    static bool cancelRequested(void *self, int words);
    using Loading = std::shared_future<std::shared_ptr<tesseract::TessBaseAPI>>;
    // Starts loading a recognizer on a thread of its own (under m_loadMutex).
    Loading startLoading(const std::string &languages);
    // A loading thread with its result. Every one is joined before the stop returns: a thread
    // must not hold the last reference to a recognizer once the worker has stopped, or the
    // recognizer would outlive the library's own data at exit.
    struct Loader {
        std::thread thread;
        Loading result;
    };
    // The loads whose recognizer is handed over, taken from the list (under m_loadMutex).
    std::vector<Loader> takeEndedLoads();
    // A loading thread's last word: its load has ended, the worker lets go of it when idle.
    void loadEnded();
    // Joins the ended loading threads; a recognizer no one took ends with them (worker thread).
    void letGoOfEndedLoads();
    // Waits (bounded) for every load and joins its thread.
    void endLoads();
    QByteArray pdf() const; // under m_resultMutex with the state Done

    std::thread m_thread;
    std::mutex m_mutex; // guards the job slot and the flags below
    std::condition_variable m_cv;
    std::optional<Job> m_job;
    bool m_busy = false;
    bool m_tidy = false; // a load has ended since the worker last let go of ended ones
    bool m_stopping = false;
    bool m_ended = false;
    std::atomic<bool> m_cancel{false};
    std::atomic<bool> m_silent{false};

    // The recognizer belongs to the worker while the state is Running; saves
    // use it (for the PDF layer) only under m_resultMutex with the state Done.
    std::mutex m_resultMutex;
    State m_state = State::None;
    std::u16string m_text;
    std::shared_ptr<tesseract::TessBaseAPI> m_api;
    // The recognizer a run replaced with one for other languages: ended after the run (worker thread).
    std::shared_ptr<tesseract::TessBaseAPI> m_replaced;
    // The picture as given and how the recognizer's pixels map into it, for the PDF (m_resultMutex).
    PixelBuffer m_sourcePixels;
    int m_sourceWidth = 0, m_sourceHeight = 0, m_sourceChannels = 0;
    cv::Matx33d m_toSource = cv::Matx33d::eye();
    std::string m_apiLanguages;
    std::unique_ptr<PageOrientation> m_orientation; // worker thread
    std::string m_dataFolder;

    // A recognizer loading (or loaded, not yet taken) for m_loadingLanguages, and the languages of
    // the one the worker holds.
    std::mutex m_loadMutex;
    Loading m_loading;
    std::string m_loadingLanguages;
    std::string m_heldLanguages;
    int m_loads = 0;
    std::vector<Loader> m_loaders; // not yet joined
    LoadWatch m_watch;
};
