// The recognition worker: report order, failures reported through the callback, busy and cancel,
// and the recognizer loaded when the languages are chosen.
#include "OvrTestSupport.h"
#include "ovrtest.h"
#include "TestTime.h"

#include <QDir>

#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Non-decreasing type 2 percentages in 0..100, then exactly one type 1 as the last report,
// none from the calling thread. Returns the final value.
int checkSequence(const std::vector<OcrReports::Report> &reports, std::thread::id caller)
{
    EXPECT_FALSE(reports.empty());
    if (reports.empty())
        return -100;
    int last = 0;
    for (size_t i = 0; i + 1 < reports.size(); ++i) {
        EXPECT_EQ(reports[i].type, 2) << "report " << i;
        EXPECT_GE(reports[i].value, last) << "report " << i;
        EXPECT_LE(reports[i].value, 100);
        last = reports[i].value;
    }
    for (const auto &r : reports)
        EXPECT_NE(r.thread, caller) << "a report came from inside the call";
    EXPECT_EQ(reports.back().type, 1);
    return reports.back().value;
}

class OvrWorkerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_data.ok);
        ASSERT_EQ(ovrInitOcr(), 0);
        ovrInitOcr(); // repeated init is harmless
        ovrSetOcrLanguage(1);
    }
    void TearDown() override { EXPECT_EQ(ovrDeinitOcr(), 0); }

    // Recorders outlive TearDown's stop: a test that ends early with its run still going
    // must not leave the worker a dead recorder to report into.
    OcrReports &recorder() { return m_recorders.emplace_back(); }

    static QImage line()
    {
        return renderLines({QStringLiteral("Quiet harbour lights")}, 36, QSize(640, 110));
    }
    static QImage page()
    {
        QStringList lines;
        for (int i = 0; i < 24; ++i)
            lines << QStringLiteral("Line %1 of a page that takes a while to read").arg(i);
        return renderLines(lines, 24, QSize(1400, 1200));
    }

    EnglishOnlyData m_data;
    std::deque<OcrReports> m_recorders;
};

std::u16string plainText()
{
    const int n = ovrGetOcrPlainText(0, nullptr, 0);
    if (n < 0)
        return {};
    std::u16string text(size_t(n) + 1, u'\0');
    ovrGetOcrPlainText(0, text.data(), n + 1);
    text.resize(size_t(n));
    return text;
}

TEST_F(OvrWorkerTest, ReportsEndWithOneFinalForSuccessAndEveryFailure)
{
    struct Case {
        const char *name;
        int mask;
        bool badHandle;
        std::vector<int> rect; // empty: none
        int expected;
    };
    const std::vector<Case> cases = {
        {"damaged language data", 16, false, {}, -1}, // the next run still loads its own
        {"success, whole picture", 1, false, {}, 0},
        {"success, clipped region", 1, false, {-20, -20, 2000, 2000}, 0},
        {"bad handle", 1, true, {}, -1},
        {"empty region", 1, false, {10, 10, 0, 40}, -1},
        {"region outside", 1, false, {5000, 5000, 50, 50}, -1},
        {"only missing languages", 2 | 8, false, {}, -1},
        {"no language", 0, false, {}, -1},
    };
    {
        // Present, so the run tries it, but the recognizer cannot load it.
        QFile damaged(QDir(qEnvironmentVariable("TESSDATA_PREFIX")).filePath(QStringLiteral("deu.traineddata")));
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly) && damaged.write("not a language file") > 0);
    }
    const QImage source = line();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ovrSetOcrLanguage(c.mask);
        HeldImage img(toCamImage(source));
        CamImage handle = img.get();
        if (c.badHandle) {
            handle = img.release();
            ovReleaseImage(handle); // now stale
        }
        OcrReports &rec = recorder();
        // Taken, even when bad: the failure comes through the callback, once.
        EXPECT_EQ(ovrDiscernOcr(1, handle, c.rect.empty() ? nullptr : c.rect.data(), &OcrReports::callback, &rec), 0);
        // The picture was copied: releasing it at once must not matter.
        ovReleaseImage(img.release());
        ASSERT_TRUE(rec.waitFinal());
        std::this_thread::sleep_for(50ms); // nothing may follow the final report
        EXPECT_EQ(checkSequence(rec.reports(), std::this_thread::get_id()), c.expected);
        if (c.expected == 0) {
            const QString text = QString::fromStdU16String(plainText());
            EXPECT_TRUE(text.contains(QStringLiteral("harbour lights"))) << text.toStdString();
        } else {
            EXPECT_EQ(ovrGetOcrPlainText(0, nullptr, 0), -1);
            QTemporaryDir dir;
            EXPECT_EQ(ovrSaveOcr(QFile::encodeName(dir.filePath(QStringLiteral("a.txt"))).constData(), 0), -1);
            EXPECT_TRUE(QDir(dir.path()).isEmpty());
        }
    }
}

TEST_F(OvrWorkerTest, BlankAndHugePicturesAreReadNotRefused)
{
    // Grey pixels written directly, the words enlarged three times by plain copying: Qt's own
    // work on pictures this large runs on its thread pool, which the thread checker cannot see into.
    auto grey = [](int width, int height, const QImage *words) {
        std::vector<unsigned char> pixels(size_t(width) * size_t(height), 255);
        for (int y = 0; words && y < words->height() * 3; ++y) {
            const uchar *src = words->constScanLine(y / 3);
            unsigned char *dst = &pixels[size_t(height / 2 + y) * size_t(width) + size_t(width / 3)];
            for (int x = 0; x < words->width() * 3; ++x)
                dst[x] = src[x / 3];
        }
        const int size[2] = {width, height};
        return ovCreateImage(size, 1, pixels.data(), width, 0);
    };
    const QImage words = line();
    struct Case {
        const char *name;
        CamImage picture;
        const char *expected; // null: no text at all
    };
    const std::vector<Case> cases = {
        {"no text", grey(1280, 720, nullptr), nullptr},
        {"8000 x 6000", grey(8000, 6000, &words), "harbour lights"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        HeldImage img(c.picture);
        ASSERT_NE(img.get(), 0u);
        OcrReports &rec = recorder();
        ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
        ASSERT_TRUE(rec.waitFinal());
        EXPECT_EQ(checkSequence(rec.reports(), std::this_thread::get_id()), 0);
        const QString text = QString::fromStdU16String(plainText()).trimmed();
        if (c.expected)
            EXPECT_TRUE(text.contains(QLatin1String(c.expected))) << text.toStdString();
        else
            EXPECT_TRUE(text.isEmpty()) << text.toStdString();
    }
}

TEST_F(OvrWorkerTest, SecondCallWhileRunningIsRefusedWithoutReports)
{
    HeldImage img(toCamImage(page()));
    OcrReports &first = recorder();
    OcrReports &second = recorder();
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &first), 0);
    EXPECT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &second), -2);
    EXPECT_EQ(ovrGetOcrPlainText(0, nullptr, 0), -1); // the running page has no text yet
    ASSERT_TRUE(first.waitFinal());
    EXPECT_EQ(checkSequence(first.reports(), std::this_thread::get_id()), 0);
    EXPECT_TRUE(second.reports().empty());
}

TEST_F(OvrWorkerTest, DeinitCancelsAndNothingFollowsItsReturn)
{
    HeldImage img(toCamImage(page()));
    OcrReports &rec = recorder();
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(ovrDeinitOcr(), 0);
    const auto stopped = std::chrono::steady_clock::now() - start;
    const auto atReturn = rec.reports();
    std::this_thread::sleep_for(200ms);
    EXPECT_EQ(rec.reports().size(), atReturn.size());
    EXPECT_EQ(checkSequence(atReturn, std::this_thread::get_id()), -1);
    EXPECT_LT(stopped, 20s);
    // Without a worker there is no run and no report.
    OcrReports &none = recorder();
    EXPECT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &none), -1);
    EXPECT_EQ(ovrSaveOcr("/tmp/never-written.txt", 0), -1);
    ASSERT_EQ(ovrInitOcr(), 0); // and it starts again, with no result yet
    EXPECT_EQ(ovrGetOcrPlainText(0, nullptr, 0), -1);
    EXPECT_EQ(ovrSaveOcr("/tmp/never-written.txt", 0), -1);
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &none), 0);
    ASSERT_TRUE(none.waitFinal());
    EXPECT_EQ(checkSequence(none.reports(), std::this_thread::get_id()), 0);
}

// Stopping from inside a report must neither deadlock nor let another report follow.
TEST_F(OvrWorkerTest, DeinitFromInsideAReportStopsTheWorker)
{
    // Set when the thread that reports ends: no report can follow after that.
    struct ThreadEnd {
        std::atomic<bool> *ended;
        ~ThreadEnd() { ended->store(true); }
    };
    struct Inside {
        OcrReports rec;
        std::atomic<int> deinitResult{1};
        std::atomic<bool> reporterEnded{false};
        static void callback(int type, int value, void *user)
        {
            auto *self = static_cast<Inside *>(user);
            thread_local ThreadEnd end{&self->reporterEnded};
            if (type == 2 && self->deinitResult == 1)
                self->deinitResult = ovrDeinitOcr();
            OcrReports::callback(type, value, &self->rec);
        }
    } inside;
    HeldImage img(toCamImage(line()));
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &Inside::callback, &inside), 0);
    ASSERT_TRUE(waitByClock([&] { return inside.deinitResult != 1; })) << "no report came";
    EXPECT_EQ(inside.deinitResult, 0);
    ASSERT_TRUE(waitByClock([&] { return inside.reporterEnded.load(); })) << "the reporting thread did not end";
    const auto reports = inside.rec.reports();
    ASSERT_EQ(reports.size(), 1u); // the report that stopped it
    EXPECT_EQ(reports[0].type, 2);
    EXPECT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &Inside::callback, &inside), -1);
    ASSERT_EQ(ovrInitOcr(), 0); // TearDown stops this one
}

// The size of the team a parallel region asking for `asked` threads gets on the calling thread,
// as the recognizer's own regions (`omp parallel num_threads(n)`) start theirs; 0 when no
// OpenMP runtime is loaded.
int OpenMpTeamSize(unsigned asked)
{
    using Parallel = void (*)(void (*)(void *), void *, unsigned, unsigned);
    using NumThreads = int (*)();
    const auto parallel = reinterpret_cast<Parallel>(dlsym(RTLD_DEFAULT, "GOMP_parallel"));
    const auto numThreads = reinterpret_cast<NumThreads>(dlsym(RTLD_DEFAULT, "omp_get_num_threads"));
    if (!parallel || !numThreads)
        return 0;
    struct Region {
        NumThreads numThreads;
        std::atomic<int> size{0};
    } region{numThreads};
    parallel([](void *p) {
        auto *r = static_cast<Region *>(p);
        r->size = r->numThreads();
    }, &region, asked, 0);
    return region.size;
}

// OpenMP's waiting threads spin: on a busy machine a recognition whose regions had a team each
// fought every other process for the cores and took minutes where it takes a second alone.
TEST_F(OvrWorkerTest, TheRecognitionThreadRunsParallelRegionsAlone)
{
    int elsewhere = 0;
    std::thread([&] { elsewhere = OpenMpTeamSize(4); }).join();
    if (elsewhere == 0)
        GTEST_SKIP() << "the recognizer brought no OpenMP runtime";
    if (elsewhere == 1)
        GTEST_SKIP() << "OpenMP is limited to one thread for the whole process here (OMP_THREAD_LIMIT)";
    EXPECT_EQ(elsewhere, 4);
    struct Inside {
        std::atomic<int> team{-1};
        OcrReports rec;
        static void callback(int type, int value, void *user)
        {
            auto *self = static_cast<Inside *>(user);
            if (type == 2 && self->team < 0)
                self->team = OpenMpTeamSize(4);
            OcrReports::callback(type, value, &self->rec);
        }
    } inside;
    HeldImage img(toCamImage(line()));
    ASSERT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &Inside::callback, &inside), 0);
    ASSERT_TRUE(inside.rec.waitFinal());
    EXPECT_EQ(checkSequence(inside.rec.reports(), std::this_thread::get_id()), 0);
    EXPECT_EQ(inside.team, 1);
}

} // namespace

// The recognizer is loaded when the languages are chosen, before any request: the first
// recognition takes it instead of loading its own, and a new choice loads anew.
TEST(OvrWorkerPreparation, LanguagesChosenAreLoadedBeforeTheFirstRequest)
{
    const LanguageData data({"eng", "deu"});
    ASSERT_TRUE(data.ok);
    ASSERT_EQ(ovrInitOcr(), 0);
    const int bound = 120000;
    auto settled = [&] {
        int ready = 0;
        const int loads = ovrTestRecognizerLoads(bound, &ready);
        EXPECT_EQ(ready, 1);
        return loads;
    };
    auto recognise = [] {
        OcrReports rec;
        HeldImage img(toCamImage(renderLines({QStringLiteral("Quiet harbour lights")}, 36, QSize(640, 110))));
        EXPECT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &OcrReports::callback, &rec), 0);
        EXPECT_TRUE(rec.waitFinal());
        const auto reports = rec.reports();
        return reports.empty() ? -100 : reports.back().value;
    };
    struct Step {
        const char *name;
        int mask;
        int loadsAfterChoice; // before any request
    };
    const std::vector<Step> steps = {
        {"English chosen", 1, 1},
        {"the same choice again", 1, 1},
        {"German added", 1 | 16, 2},
        {"a language without data added: skipped", 1 | 16 | 2, 2},
        {"back to English", 1, 3},
    };
    for (const Step &s : steps) {
        SCOPED_TRACE(s.name);
        ovrSetOcrLanguage(s.mask);
        EXPECT_EQ(settled(), s.loadsAfterChoice);
        EXPECT_EQ(recognise(), 0);
        EXPECT_EQ(settled(), s.loadsAfterChoice) << "the request loaded a recognizer of its own";
    }
    EXPECT_EQ(ovrDeinitOcr(), 0);
}

// A recognizer no longer wanted ends away from the recognitions: one dropped for a newer choice
// once it has loaded, one a recognition replaced after that recognition's final report. Ending
// one (tens of milliseconds for two languages) inside a teacher's press only delayed the text.
TEST(OvrWorkerPreparation, RecognizersNoLongerWantedEndOutsideTheRecognition)
{
    const LanguageData data({"eng", "deu"});
    ASSERT_TRUE(data.ok);
    ASSERT_EQ(ovrInitOcr(), 0);
    auto settle = [] {
        int ready = 0;
        ovrTestRecognizerLoads(120000, &ready);
        ASSERT_EQ(ready, 1);
    };
    // The recognizers alive at each report of a run.
    struct Counts {
        std::mutex mutex;
        std::condition_variable cv;
        std::vector<std::pair<int, int>> seen; // report type, recognizers
        static void callback(int type, int, void *user)
        {
            auto *self = static_cast<Counts *>(user);
            const std::lock_guard lock(self->mutex);
            self->seen.emplace_back(type, ovrTestRecognizers());
            self->cv.notify_all();
        }
        bool waitFinal()
        {
            std::unique_lock lock(mutex);
            return cv.wait_for(lock, Scaled(120s), [this] { return !seen.empty() && seen.back().first == 1; });
        }
    };
    auto recognise = [](Counts &counts) {
        HeldImage img(toCamImage(renderLines({QStringLiteral("Quiet harbour lights")}, 36, QSize(640, 110))));
        EXPECT_EQ(ovrDiscernOcr(1, img.get(), nullptr, &Counts::callback, &counts), 0);
        EXPECT_TRUE(counts.waitFinal());
    };

    {
        SCOPED_TRACE("a load dropped for a newer choice");
        ovrSetOcrLanguage(1 | 16);
        ovrSetOcrLanguage(1);
        settle();
        EXPECT_TRUE(waitByClock([] { return ovrTestRecognizers() == 1; }))
            << ovrTestRecognizers() << " recognizers: the dropped one waits for the next recognition";
    }
    {
        SCOPED_TRACE("the recognizer a recognition replaced");
        Counts first;
        recognise(first); // the worker now holds the English recognizer
        ovrSetOcrLanguage(1 | 16);
        settle();
        ASSERT_EQ(ovrTestRecognizers(), 2);
        Counts second;
        recognise(second);
        for (const auto &[type, recognizers] : second.seen)
            EXPECT_EQ(recognizers, 2) << "report of type " << type << " came after the old recognizer was ended";
        EXPECT_TRUE(waitByClock([] { return ovrTestRecognizers() == 1; }))
            << ovrTestRecognizers() << " recognizers after the run";
    }
    EXPECT_EQ(ovrDeinitOcr(), 0);
    EXPECT_EQ(ovrTestRecognizers(), 0);
}

// A loading thread slow to let go of its recognizer after handing it over: the stop still
// returns with no recognizer left, whether the load was waiting to be taken or dropped for
// a newer choice. One left would outlive the library's shared language data at exit.
TEST(OvrWorkerStop, NoRecognizerOutlivesTheStop)
{
    const LanguageData data({"eng", "deu"});
    ASSERT_TRUE(data.ok);
    struct Hold {
        std::mutex mutex;
        std::condition_variable released;
        bool stopped = false;
        static void loaded(void *user)
        {
            // Held until the stop has returned, or for a while when the stop waits for the thread.
            auto *self = static_cast<Hold *>(user);
            std::unique_lock lock(self->mutex);
            self->released.wait_for(lock, 1s, [self] { return self->stopped; });
        }
        void Release()
        {
            {
                const std::lock_guard lock(mutex);
                stopped = true;
            }
            released.notify_all();
        }
    };
    struct Case {
        const char *name;
        std::vector<int> masks; // chosen one after the other
    };
    const std::vector<Case> cases = {
        {"a load waiting to be taken", {1}},
        {"a load dropped for a newer choice", {1, 1 | 16}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Hold hold;
        ovrTestOnRecognizerLoaded(&Hold::loaded, &hold);
        ASSERT_EQ(ovrInitOcr(), 0);
        for (int mask : c.masks)
            ovrSetOcrLanguage(mask);
        int ready = 0;
        ASSERT_EQ(ovrTestRecognizerLoads(120000, &ready), int(c.masks.size()));
        ASSERT_EQ(ready, 1);
        EXPECT_EQ(ovrDeinitOcr(), 0);
        EXPECT_EQ(ovrTestRecognizers(), 0);
        hold.Release();
        ovrTestOnRecognizerLoaded(nullptr, nullptr);
        ASSERT_TRUE(waitByClock([] { return ovrTestRecognizers() == 0; })) << "a recognizer never ended";
    }
}
