#pragma once
// Helpers shared by the recognition tests: owned images, rendered pages and a data folder.
#include "ov.h"
#include "ovr.h"

#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <initializer_list>
#include <mutex>
#include <thread>
#include <vector>
#include <memory>
#include <utility>

// Releases its image on destruction.
class HeldImage {
public:
    explicit HeldImage(CamImage h = 0) : m_h(h) {}
    HeldImage(const HeldImage &) = delete;
    HeldImage &operator=(const HeldImage &) = delete;
    ~HeldImage()
    {
        if (m_h)
            ovReleaseImage(m_h);
    }
    CamImage get() const { return m_h; }
    CamImage release() { return std::exchange(m_h, 0); }

private:
    CamImage m_h = 0;
};

// Fonts need a GUI application; offscreen in tests.
inline void ensureGuiApp()
{
    static int argc = 1;
    static char name[] = "ovr_test";
    static char *argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app;
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<QGuiApplication>(argc, argv);
    }
}

// A ov image with the pixels of a grey or RGB QImage (RGB stored as BGR).
inline CamImage toCamImage(const QImage &source)
{
    if (source.format() == QImage::Format_Grayscale8) {
        const int size[2] = {source.width(), source.height()};
        return ovCreateImage(size, 1, source.constBits(), int(source.bytesPerLine()), 0);
    }
    const QImage bgr = source.convertToFormat(QImage::Format_BGR888);
    const int size[2] = {bgr.width(), bgr.height()};
    return ovCreateImage(size, 3, bgr.constBits(), int(bgr.bytesPerLine()), 0);
}

// Black lines of text on white, one per entry.
inline QImage renderLines(const QStringList &lines, int pixelSize, QSize size,
                          const QString &family = QStringLiteral("Liberation Sans"))
{
    ensureGuiApp();
    QImage img(size, QImage::Format_Grayscale8);
    img.fill(Qt::white);
    QPainter p(&img);
    QFont font(family);
    font.setPixelSize(pixelSize);
    p.setFont(font);
    p.setPen(Qt::black);
    int y = pixelSize * 2;
    for (const QString &line : lines) {
        p.drawText(pixelSize, y, line);
        y += pixelSize * 2;
    }
    return img;
}

// A data folder that holds the traineddata of the given languages, set as TESSDATA_PREFIX.
class LanguageData {
public:
    explicit LanguageData(std::initializer_list<const char *> languages)
    {
        ok = m_dir.isValid();
        for (const char *name : languages) {
            const QString file = QStringLiteral("%1.traineddata").arg(QLatin1String(name));
            ok = ok && QFile::link(QStringLiteral("/usr/share/tesseract-ocr/5/tessdata/") + file, m_dir.filePath(file));
        }
        if (ok)
            setenv("TESSDATA_PREFIX", QFile::encodeName(m_dir.path()).constData(), 1);
    }
    ~LanguageData() { unsetenv("TESSDATA_PREFIX"); }
    LanguageData(const LanguageData &) = delete;
    LanguageData &operator=(const LanguageData &) = delete;
    bool ok = false;

private:
    QTemporaryDir m_dir;
};

// Only the English traineddata.
class EnglishOnlyData : public LanguageData {
public:
    EnglishOnlyData() : LanguageData({"eng"}) {}
};

// Records every report with the thread it came from.
class OcrReports {
public:
    struct Report {
        int type;
        int value;
        std::thread::id thread;
    };

    static void callback(int type, int value, void *user)
    {
        auto *self = static_cast<OcrReports *>(user);
        std::lock_guard lock(self->m_mutex);
        self->m_reports.push_back({type, value, std::this_thread::get_id()});
        self->m_cv.notify_all();
    }

    bool waitFinal(std::chrono::milliseconds bound = std::chrono::seconds(120))
    {
        std::unique_lock lock(m_mutex);
        return m_cv.wait_for(lock, bound, [this] {
            for (const Report &r : m_reports)
                if (r.type == 1)
                    return true;
            return false;
        });
    }

    std::vector<Report> reports()
    {
        std::lock_guard lock(m_mutex);
        return m_reports;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::vector<Report> m_reports;
};


// The text recognised in img (within rect when given); empty when the recognition failed.
inline QString recognisedText(CamImage img, const int rect[4] = nullptr)
{
    OcrReports rec;
    if (ovrDiscernOcr(1, img, rect, &OcrReports::callback, &rec) != 0 || !rec.waitFinal()
        || rec.reports().back().value != 0)
        return QString();
    const int n = ovrGetOcrPlainText(0, nullptr, 0);
    if (n <= 0)
        return QString();
    std::u16string text(size_t(n) + 1, u'\0');
    ovrGetOcrPlainText(0, text.data(), n + 1);
    return QString::fromStdU16String(text.substr(0, size_t(n)));
}
