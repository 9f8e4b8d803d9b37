#include "OcrWorker.h"

#include "DocumentWriter.h"
#include "OcrLanguages.h"
#include "PageOrientation.h"
#include "PagePreparer.h"
#include "SearchablePdf.h"
#include "ImageHold.h"
#include "Utf16Text.h"

#include <tesseract/baseapi.h>
#include <tesseract/ocrclass.h>
#include <tesseract/resultiterator.h>

#include <opencv2/imgproc.hpp>

#include <QFile>
#include <QImage>
#include <QString>

#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <utility>

namespace {

// Camera frames carry no resolution; the recognizer is tuned for printed
// pages scanned at this one.
constexpr int kSourceResolution = 300;

// Loading the language data reads a few megabytes per language.
constexpr auto kLoadBound = std::chrono::seconds(120);

// Stopping waits for the running page's cancel to take effect.
constexpr auto kStopBound = std::chrono::seconds(60);

// Carries the run's reporting through the recognizer's progress hook.
struct OcrMonitor : tesseract::ETEXT_DESC {
    std::function<void(int)> onProgress;
};

// A recognizer that counts itself while it exists.
struct CountedRecognizer {
    explicit CountedRecognizer(std::shared_ptr<std::atomic<int>> count) : count(std::move(count)) { ++*this->count; }
    ~CountedRecognizer() { --*count; }
    CountedRecognizer(const CountedRecognizer &) = delete;
    CountedRecognizer &operator=(const CountedRecognizer &) = delete;

    std::shared_ptr<std::atomic<int>> count;
    tesseract::TessBaseAPI api;
};

// The recognizer's parallel regions run on the calling thread alone. OpenMP's extra threads spin
// while they wait for work: on a busy machine they fight every other process for the cores, and a
// page that takes a second alone took minutes. The runtime (when the recognizer brought one) is
// told to start no team at all on this thread, which makes every region a team of one.
void OneOpenMpThread()
{
    using SetLevels = void (*)(int);
    if (const auto set = reinterpret_cast<SetLevels>(dlsym(RTLD_DEFAULT, "omp_set_max_active_levels")))
        set(0);
}

} // namespace

OcrWorker::OcrWorker() : OcrWorker(LoadWatch{}) {}

OcrWorker::OcrWorker(LoadWatch watch) : m_watch(std::move(watch)) {}

OcrWorker::~OcrWorker()
{
    if (m_thread.joinable())
        m_thread.detach(); // the thread holds its own reference: this runs on it or after it
    for (Loader &loader : m_loaders) // left by a stop that gave up waiting
        loader.thread.detach();
}

OcrWorker::Loading OcrWorker::startLoading(const std::string &languages)
{
    std::promise<std::shared_ptr<tesseract::TessBaseAPI>> promise;
    Loading future = promise.get_future().share();
    // Joined, not detached: the stop waits (bounded) until every load has let go of its recognizer.
    std::thread thread([promise = std::move(promise), folder = m_dataFolder, languages, watch = m_watch,
                        worker = weak_from_this()]() mutable {
        OneOpenMpThread();
        auto counted = std::make_shared<CountedRecognizer>(watch.recognizers);
        std::shared_ptr<tesseract::TessBaseAPI> api(counted, &counted->api);
        counted.reset();
        if (api->Init(folder.c_str(), languages.c_str(), tesseract::OEM_DEFAULT) != 0)
            api.reset();
        ovWriteStage("recognizer loaded");
        promise.set_value(std::move(api));
        if (watch.loaded)
            watch.loaded(watch.user);
        if (const auto self = worker.lock())
            self->loadEnded();
    });
    m_loaders.push_back({std::move(thread), future});
    return future;
}

std::vector<OcrWorker::Loader> OcrWorker::takeEndedLoads()
{
    std::vector<Loader> ended;
    std::erase_if(m_loaders, [&](Loader &loader) {
        if (loader.result.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
            return false;
        ended.push_back(std::move(loader));
        return true;
    });
    return ended;
}

void OcrWorker::loadEnded()
{
    std::lock_guard lock(m_mutex);
    m_tidy = true;
    m_cv.notify_all();
}

void OcrWorker::letGoOfEndedLoads()
{
    std::vector<Loader> ended;
    {
        std::lock_guard lock(m_loadMutex);
        ended = takeEndedLoads();
    }
    for (Loader &loader : ended)
        loader.thread.join(); // past its hand-over: it only lets go of its promise
    // `ended` goes here: a recognizer no one took (its languages were dropped for others) ends
    // on this thread, outside the lock the languages' choice takes.
}

void OcrWorker::start()
{
    m_dataFolder = OcrLanguages::dataFolder();
    // The thread keeps the worker alive, so a stop that gives up waiting leaves nothing dangling.
    m_thread = std::thread([self = shared_from_this()] { self->loop(); });
}

bool OcrWorker::stop()
{
    m_cancel = true;
    if (m_thread.get_id() == std::this_thread::get_id()) {
        // Called from one of our callbacks: the thread cannot wait for itself.
        // It reports nothing more and ends once the callback returns.
        m_silent = true;
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_thread.detach();
        return true;
    }
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_cv.notify_all();
    const bool ended = m_cv.wait_for(lock, kStopBound, [this] { return m_ended; });
    lock.unlock();
    if (!ended) {
        m_silent = true;
        ovWriteInfo(1, "ovr: recognition did not stop in time, its reports are dropped");
        m_thread.detach();
        return false;
    }
    m_thread.join();
    endLoads();
    return true;
}

void OcrWorker::endLoads()
{
    // Every load, taken, waiting or dropped, ends before the library may be unloaded, and its
    // recognizer ends here, not on its thread after the stop.
    std::vector<Loader> loaders;
    {
        std::lock_guard loadLock(m_loadMutex);
        m_loading = {};
        m_loadingLanguages.clear();
        loaders = std::exchange(m_loaders, {});
    }
    const auto deadline = std::chrono::steady_clock::now() + kLoadBound;
    for (Loader &loader : loaders) {
        if (loader.result.wait_until(deadline) == std::future_status::ready) {
            loader.thread.join();
        } else {
            ovWriteInfo(1, "ovr: recognizer still loading at stop");
            loader.thread.detach();
        }
    }
}

bool OcrWorker::copyRegion(CamImage img, const int rect[4], Job &job)
{
    // A region is cut by the library (which clips it); the whole picture is read where it is:
    // the caller keeps it until this returns. Either way its rows are copied once, as they are.
    ImageHold cut;
    if (rect) {
        if (rect[2] <= 0 || rect[3] <= 0 || ovCropImage(img, rect, &cut.h) != 0 || !cut.h)
            return false;
    }
    const CamImage from = rect ? cut.h : img;
    const int w = ovGetImageProperty(from, 1);
    const int h = ovGetImageProperty(from, 2);
    const int ch = ovGetImageProperty(from, 3);
    const int stride = ovGetImageProperty(from, 4);
    const unsigned char *data = ovGetImageData(from);
    if (w <= 0 || h <= 0 || (ch != 1 && ch != 3) || stride < w * ch || !data)
        return false;
    job.width = w;
    job.height = h;
    job.channels = ch;
    const size_t rowBytes = size_t(w) * ch;
    job.pixels = PixelBuffer(rowBytes * h);
    if (job.pixels.empty())
        return false;
    for (int y = 0; y < h; ++y)
        std::memcpy(job.pixels.data() + rowBytes * y, data + size_t(y) * stride, rowBytes);
    return true;
}

void OcrWorker::prepare(int languageMask)
{
    const std::string languages = OcrLanguages::available(languageMask, m_dataFolder);
    if (languages.empty())
        return;
    std::lock_guard lock(m_loadMutex);
    if (m_loading.valid() ? m_loadingLanguages == languages : m_heldLanguages == languages)
        return;
    if (m_heldLanguages == languages) { // back to what the worker holds: the other load is dropped
        m_loading = {};
        m_loadingLanguages.clear();
        return;
    }
    m_loading = startLoading(languages);
    m_loadingLanguages = languages;
    ++m_loads;
}

int OcrWorker::loads(std::chrono::milliseconds bound, bool *ready)
{
    Loading loading;
    int count = 0;
    {
        std::lock_guard lock(m_loadMutex);
        loading = m_loading;
        count = m_loads;
    }
    *ready = !loading.valid() || loading.wait_for(bound) == std::future_status::ready;
    return count;
}

int OcrWorker::discern(CamImage img, const int rect[4], int languageMask, OvrOcrCallback cb,
                       void *user)
{
    Job job;
    job.languageMask = languageMask;
    job.cb = cb;
    job.user = user;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping)
            return -1;
        if (m_busy)
            return -2;
        m_busy = true;
    }
    // A bad picture still gets its failure report from the worker, so the call counts as
    // started: a caller that reads a non-zero result as "no report follows" must not
    // end the run a second time.
    if (!copyRegion(img, rect, job))
        job.pixels = PixelBuffer();
    std::lock_guard lock(m_mutex);
    m_job = std::move(job);
    m_cv.notify_all();
    return 0;
}

void OcrWorker::loop()
{
    OneOpenMpThread();
    for (;;) {
        std::unique_lock lock(m_mutex);
        // A call that has claimed the slot is still copying its picture: wait for its job.
        m_cv.wait(lock, [this] { return m_job.has_value() || m_tidy || (m_stopping && !m_busy); });
        if (m_job) {
            Job job = std::move(*m_job);
            m_job.reset();
            lock.unlock();
            process(job);
        } else if (m_stopping && !m_busy) {
            break;
        } else {
            m_tidy = false;
            lock.unlock();
            letGoOfEndedLoads();
        }
    }
    {
        std::lock_guard result(m_resultMutex);
        m_api.reset(); // the recognizer ends on the thread that used it
    }
    if (m_silent) // stopped from a report, or the stop gave up: no one else ends the loads
        endLoads();
    std::lock_guard lock(m_mutex);
    m_ended = true;
    m_cv.notify_all();
}

void OcrWorker::report(const Job &job, int type, int value)
{
    if (job.cb && !m_silent)
        job.cb(type, value, job.user);
}

void OcrWorker::finish(const Job &job, int result)
{
    {
        std::lock_guard lock(m_mutex);
        m_busy = false;
    }
    report(job, 1, result);
}

void OcrWorker::process(Job &job)
{
    {
        std::lock_guard lock(m_resultMutex); // waits for a save in progress
        m_state = State::Running;
        m_text.clear();
    }
    int lastPercent = 0;
    ovWriteStage("recognition begun");
    report(job, 2, 0);
    const int result = recognize(job, lastPercent);
    if (result == 0 && lastPercent < 100)
        report(job, 2, 100);
    finish(job, result);
    // What the run replaced ends once its caller has the result, not while the caller waits.
    m_replaced.reset();
    letGoOfEndedLoads();
}

bool OcrWorker::cancelRequested(void *self, int)
{
    return static_cast<OcrWorker *>(self)->m_cancel.load();
}

int OcrWorker::recognize(Job &job, int &lastPercent)
{
    auto fail = [this] {
        std::lock_guard lock(m_resultMutex);
        m_state = State::Failed;
        return -1;
    };
    if (m_cancel || job.pixels.empty())
        return fail();
    const std::string languages = OcrLanguages::available(job.languageMask, m_dataFolder);
    if (languages.empty()) {
        ovWriteInfo(2, "ovr: no usable recognition language (mask 0x%x)", unsigned(job.languageMask));
        return fail();
    }
    // Loading traineddata is the slow part of a first run: keep it while the languages stay
    // the same, take the one prepared for them, or load it while the page is cleaned up.
    Loading loading;
    {
        std::lock_guard lock(m_loadMutex);
        if (m_loading.valid() && m_loadingLanguages == languages) {
            loading = std::exchange(m_loading, {});
            m_loadingLanguages.clear();
        } else if (!m_api || m_apiLanguages != languages) {
            loading = startLoading(languages);
            ++m_loads;
        }
        if (loading.valid())
            m_heldLanguages.clear();
    }
    if (loading.valid()) {
        m_replaced = std::move(m_api);
        m_apiLanguages.clear();
    }
    const cv::Mat source(job.height, job.width, job.channels == 1 ? CV_8UC1 : CV_8UC3, job.pixels.data());
    // The grey picture goes into rows of its own, in huge pages as the copy does.
    PixelBuffer greyRows;
    cv::Mat grey = source;
    if (job.channels == 3) {
        greyRows = PixelBuffer(size_t(job.width) * job.height);
        grey = greyRows.empty() ? cv::Mat() : cv::Mat(job.height, job.width, CV_8UC1, greyRows.data());
        cv::cvtColor(source, grey, cv::COLOR_BGR2GRAY);
    }
    PagePreparer::Page page = PagePreparer::prepare(grey);
    // Read the way the page stands for the reader, whichever way the view turned it.
    if (!m_orientation)
        m_orientation = std::make_unique<PageOrientation>(m_dataFolder);
    PageOrientation::turn(page, m_orientation->uprightTurns(page.grey));
    if (loading.valid()) {
        if (loading.wait_for(kLoadBound) != std::future_status::ready) {
            ovWriteInfo(1, "ovr: recognizer for %s still loading after %lld s", languages.c_str(),
                        static_cast<long long>(kLoadBound.count()));
            return fail();
        }
        m_api = loading.get();
        loading = {};
        if (!m_api) {
            ovWriteInfo(1, "ovr: recognizer did not load %s from %s", languages.c_str(), m_dataFolder.c_str());
            return fail();
        }
        m_apiLanguages = languages;
        std::lock_guard lock(m_loadMutex);
        m_heldLanguages = languages;
    }
    m_api->SetPageSegMode(page.sparse ? tesseract::PSM_SPARSE_TEXT : tesseract::PSM_AUTO);
    m_api->SetImage(page.grey.data, page.grey.cols, page.grey.rows, 1, int(page.grey.step));
    m_api->SetSourceResolution(kSourceResolution);

    OcrMonitor monitor;
    monitor.cancel = &OcrWorker::cancelRequested;
    monitor.cancel_this = this;
    monitor.onProgress = [&](int percent) {
        percent = std::clamp(percent, 0, 100);
        if (percent > lastPercent) {
            lastPercent = percent;
            report(job, 2, percent);
        }
    };
    monitor.progress_callback2 = [](tesseract::ETEXT_DESC *desc, int, int, int, int) {
        auto *m = static_cast<OcrMonitor *>(desc);
        m->onProgress(m->progress);
        return true;
    };
    ovWriteStage("recognition page prepared");
    const int rc = m_api->Recognize(&monitor);
    ovWriteStage("recognition read");
    if (rc != 0 || m_cancel)
        return fail();
    std::unique_ptr<char[]> utf8(m_api->GetUTF8Text());
    std::u16string text = Utf16Text::fromUtf8(utf8 ? utf8.get() : "");
    std::lock_guard lock(m_resultMutex);
    m_text = std::move(text);
    m_toSource = page.toSource;
    m_sourcePixels = std::move(job.pixels);
    m_sourceWidth = job.width;
    m_sourceHeight = job.height;
    m_sourceChannels = job.channels;
    m_state = State::Done;
    return 0;
}

int OcrWorker::plainText(char16_t *buf, int capacity)
{
    std::lock_guard lock(m_resultMutex);
    if (m_state != State::Done)
        return -1;
    return Utf16Text::copyUnterminated(m_text, buf, capacity);
}

int OcrWorker::save(const char *path)
{
    if (!path || !*path)
        return -1;
    const QString target = QString::fromUtf8(path);
    const DocumentWriter::Kind kind = DocumentWriter::kindOf(target);
    if (kind == DocumentWriter::Kind::Unknown) {
        ovWriteInfo(2, "ovr: no document kind for %s", path);
        return -1;
    }
    std::lock_guard lock(m_resultMutex);
    if (m_state != State::Done || !m_api) {
        ovWriteInfo(2, "ovr: no recognised text to save");
        return -1;
    }
    const QString text = QString::fromStdU16String(m_text);
    if (text.trimmed().isEmpty()) {
        // A document without a word would pass for a result.
        ovWriteInfo(2, "ovr: no text was found, %s not written", path);
        return -3;
    }
    const QByteArray bytes =
        kind == DocumentWriter::Kind::Pdf ? pdf() : DocumentWriter::contents(kind, text);
    if (bytes.isEmpty()) {
        ovWriteInfo(1, "ovr: no document made for %s", path);
        return -1;
    }
    const int error = DocumentWriter::writeFile(path, bytes);
    if (error == 0)
        return 0;
    ovWriteInfo(1, "ovr: could not write %s: %s", path, std::strerror(error));
    return error == ENOSPC || error == EFBIG || error == EDQUOT ? -2 : -1;
}

QByteArray OcrWorker::pdf() const
{
    // The words were read on the cleaned-up page; they go back onto the picture as taken.
    std::vector<SearchablePdf::Word> words;
    std::unique_ptr<tesseract::ResultIterator> it(m_api->GetIterator());
    const PagePreparer::Page page{{}, m_toSource, false};
    auto toSource = [&](double x, double y) {
        const cv::Point2d p = PagePreparer::toSource(page, {x, y});
        return QPointF(p.x, p.y);
    };
    if (it) {
        do {
            std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
            int l, t, r, b;
            if (!text || !it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b))
                continue;
            // The baseline at the word's two ends; the box bottom when there is none.
            double yl = b, yr = b;
            int x1, y1, x2, y2;
            if (it->Baseline(tesseract::RIL_WORD, &x1, &y1, &x2, &y2) && x2 != x1) {
                const double slope = double(y2 - y1) / (x2 - x1);
                yl = y1 + slope * (l - x1);
                yr = y1 + slope * (r - x1);
            }
            SearchablePdf::Word w;
            w.text = QString::fromUtf8(text.get());
            w.baseStart = toSource(l, yl);
            w.baseEnd = toSource(r, yr);
            const QPointF top = toSource((l + r) / 2.0, t), bottom = toSource((l + r) / 2.0, b);
            w.height = std::hypot(top.x() - bottom.x(), top.y() - bottom.y());
            words.push_back(std::move(w));
        } while (it->Next(tesseract::RIL_WORD));
    }
    const QImage picture(m_sourcePixels.data(), m_sourceWidth, m_sourceHeight, m_sourceWidth * m_sourceChannels,
                         m_sourceChannels == 1 ? QImage::Format_Grayscale8 : QImage::Format_BGR888);
    QFile font(QString::fromStdString(OcrLanguages::glyphlessFontFile(m_dataFolder)));
    return SearchablePdf::build(picture, words, font.open(QIODevice::ReadOnly) ? font.readAll() : QByteArray());
}
