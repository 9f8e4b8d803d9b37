#pragma once

#include "TestTime.h"
#include "ZelcorLibrary.h"
#include "ZelcorThumbItem.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QListView>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QWidget>

#include <gtest/gtest.h>
#include <turbojpeg.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// Runs the event loop until pred holds or the deadline passes; the final answer of pred.
inline bool runEventsUntil(const std::function<bool()>& pred, QDeadlineTimer deadline)
{
    while (!pred()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return true;
}

// Runs the event loop until pred holds or ms (scaled) pass.
inline bool waitUntil(const std::function<bool()>& pred, int ms)
{
    return runEventsUntil(pred, QDeadlineTimer(ScaledMs(ms)));
}

// Runs the event loop for ms, for checks that something does not happen.
inline void pumpEvents(int ms)
{
    runEventsUntil([] { return false; }, QDeadlineTimer(ms));
}

// What the library called back, in order.
struct ZelcorCall {
    std::string what; // "db", "click", "update", "edit", "ocr"
    std::string path;
    int arg = 0;
    bool operator==(const ZelcorCall&) const = default;
};

inline std::ostream& operator<<(std::ostream& os, const ZelcorCall& c)
{
    return os << c.what << "(" << c.path << ", " << c.arg << ")";
}

struct ZelcorRecorder {
    std::vector<ZelcorCall> calls;
    std::function<void(const std::string& path, int mode)> onDbClick;

    static inline ZelcorRecorder* current = nullptr;

    static int dbClick(const char* path, int mode, void* user)
    {
        auto* self = static_cast<ZelcorRecorder*>(user);
        self->calls.push_back({"db", path, mode});
        if (self->onDbClick)
            self->onDbClick(path, mode);
        return 0;
    }
    static int click(const char* path, int button)
    {
        current->calls.push_back({"click", path, button});
        return 0;
    }
    static int update(int reason)
    {
        current->calls.push_back({"update", "", reason});
        return 0;
    }
    static int edit(const char* path)
    {
        current->calls.push_back({"edit", path, 0});
        return 0;
    }
    static int ocr(const char* path)
    {
        current->calls.push_back({"ocr", path, 0});
        return 0;
    }
};

struct ZelcorRow {
    QString text;
    QByteArray path;
    int kind;
    int state;
};

// Needs the QApplication of ZelcorTestMain.cpp.
// A shown host filled with the control, callbacks recorded, files in a
// private folder.
class ZelcorFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // The built library by the absolute path in ZELCOR_LIB, free to unload.
        lib = std::make_unique<ZelcorLibrary>(QString::fromLocal8Bit(qgetenv("ZELCOR_LIB")));
        ASSERT_TRUE(lib->isComplete()) << qPrintable(lib->errorString());
        host = std::make_unique<QWidget>();
        host->resize(700, 500);
        if (showHost())
            host->show();
        handle = lib->createThumbnail();
        ASSERT_GT(handle, 0);
        ASSERT_EQ(lib->initLib(handle, static_cast<uintptr_t>(host->winId()), 0, 310, 23), 0);
        ZelcorRecorder::current = &rec;
        ASSERT_EQ(lib->setDbClick(handle, &ZelcorRecorder::dbClick, &rec), 0);
        ASSERT_EQ(lib->setLclk(handle, &ZelcorRecorder::click, nullptr), 0);
        ASSERT_EQ(lib->setUpdate(handle, &ZelcorRecorder::update, nullptr), 0);
        ASSERT_EQ(lib->setEdit(handle, &ZelcorRecorder::edit, nullptr), 0);
        ASSERT_EQ(lib->setOcr(handle, &ZelcorRecorder::ocr, nullptr), 0);
    }

    void TearDown() override
    {
        host.reset();
        pumpEvents(20);
        ZelcorRecorder::current = nullptr;
        lib.reset();
    }

    // Qt hands parts of painting to its own thread pool, which the thread
    // sanitizer cannot see into; tests run under it keep the host hidden.
    virtual bool showHost() const { return true; }

    QListView* view() const { return host ? host->findChild<QListView*>("zelcorThumbView") : nullptr; }
    int count() const { return view() ? view()->model()->rowCount() : 0; }
    QModelIndex at(int row) const { return view()->model()->index(row, 0); }

    std::vector<ZelcorRow> rows() const
    {
        std::vector<ZelcorRow> out;
        for (int i = 0; i < count(); ++i) {
            const QModelIndex item = at(i);
            out.push_back({item.data().toString(), item.data(ZelcorThumbItem::PathRole).toByteArray(),
                           item.data(ZelcorThumbItem::KindRole).toInt(),
                           item.data(ZelcorThumbItem::StateRole).toInt()});
        }
        return out;
    }

    bool settled(int ms = 10000) const
    {
        return waitUntil(
            [this] {
                for (const ZelcorRow& r : rows())
                    if (r.state == ZelcorThumbItem::Pending)
                        return false;
                return true;
            },
            ms);
    }

    QByteArray path(const QString& name) const { return QFile::encodeName(dir.filePath(name)); }

    int add(const QString& name) { return lib->addImages(handle, path(name).constData()); }

    // Pixels are set by hand and JPEGs are written by libjpeg-turbo itself:
    // Qt's painter, converters and writers hand large images to its own
    // thread pool, which the thread sanitizer cannot see into.
    QByteArray makeImage(const QString& name, QSize size, const char* format = nullptr)
    {
        QImage image(size, QImage::Format_RGB888);
        for (int y = 0; y < size.height(); ++y) {
            uchar* line = image.scanLine(y);
            for (int x = 0; x < size.width(); ++x) {
                line[3 * x] = uchar(x * 255 / size.width());
                line[3 * x + 1] = uchar(y * 255 / size.height());
                line[3 * x + 2] = uchar((x ^ y) & 0xff);
            }
        }
        const QByteArray p = path(name);
        if (!name.endsWith(".jpg")) {
            EXPECT_TRUE(image.save(QFile::decodeName(p), format, 85)) << p.constData();
            return p;
        }
        tjhandle encoder = tjInitCompress();
        unsigned char* jpeg = nullptr;
        unsigned long jpegSize = 0;
        const int rc = tjCompress2(encoder, image.constBits(), size.width(), int(image.bytesPerLine()),
                                   size.height(), TJPF_RGB, &jpeg, &jpegSize, TJSAMP_420, 85, 0);
        EXPECT_EQ(rc, 0) << tjGetErrorStr2(encoder);
        if (rc == 0)
            makeFile(name, QByteArray(reinterpret_cast<const char*>(jpeg), qsizetype(jpegSize)));
        tjFree(jpeg);
        tjDestroy(encoder);
        return p;
    }

    QByteArray makeFile(const QString& name, const QByteArray& bytes)
    {
        QFile file(dir.filePath(name));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path(name);
    }

    QByteArray makeFolder(const QString& name)
    {
        EXPECT_TRUE(QDir(dir.path()).mkpath(name));
        return path(name);
    }

    // Lets the view lay its items out, then double-clicks or clicks one.
    void mouseOn(int row, bool twice)
    {
        QListView* v = view();
        ASSERT_NE(v, nullptr);
        pumpEvents(30);
        const QRect rect = v->visualRect(at(row));
        ASSERT_TRUE(rect.isValid());
        if (twice)
            QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, rect.center());
        else
            QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rect.center());
    }

    QTemporaryDir dir;
    std::unique_ptr<ZelcorLibrary> lib;
    std::unique_ptr<QWidget> host;
    ZelcorRecorder rec;
    int handle = 0;
};
