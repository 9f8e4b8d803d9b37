#pragma once

// A folder of large JPEGs, 1 to 12 megapixels spread evenly, made once and reused by
// the thumbnail benchmarks.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace LargeJpegs {

// Where the folders of JPEGs are kept between runs, one per count.
inline QString cacheRoot()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + "/lumaro-bench/zelcor";
}

// The index-th of count files, 4:3, its size in its name.
inline QString fileFor(const QString& dir, int index, int count)
{
    const double megapixels = count > 1 ? 1.0 + 11.0 * index / (count - 1) : 12.0;
    const int width = int(std::sqrt(megapixels * 1e6 * 4 / 3)) & ~7;
    const int height = width * 3 / 4;
    return QString("%1/img_%2_%3x%4.jpg").arg(dir).arg(index, 4, 10, QChar('0')).arg(width).arg(height);
}

// Makes the files of dir that are missing, on every core; returns all count paths in name order.
inline QStringList make(const QString& dir, int count)
{
    QDir().mkpath(dir);
    std::atomic<int> next{0};
    std::atomic<int> made{0};
    auto work = [&] {
        for (int i = next++; i < count; i = next++) {
            const QString file = fileFor(dir, i, count);
            if (QFileInfo::exists(file))
                continue;
            const QString dims = file.section('_', -1).section('.', 0, 0);
            const QSize size(dims.section('x', 0, 0).toInt(), dims.section('x', 1, 1).toInt());
            QImage image(size, QImage::Format_RGB32);
            QPainter p(&image);
            QLinearGradient g(0, 0, size.width(), size.height());
            g.setColorAt(0, QColor::fromHsv((i * 37) % 360, 120, 230));
            g.setColorAt(1, QColor::fromHsv((i * 37 + 120) % 360, 200, 90));
            p.fillRect(image.rect(), g);
            p.setPen(QPen(Qt::white, size.width() / 200));
            for (int k = 0; k < 40; ++k)
                p.drawLine(0, k * size.height() / 40, size.width(), size.height() - k * size.height() / 40);
            p.end();
            // Written aside and renamed, so an interrupted run leaves no half file behind.
            image.save(file + ".part", "JPG", 88);
            QFile::rename(file + ".part", file);
            ++made;
        }
    };
    std::vector<std::thread> threads;
    for (unsigned t = 0; t < std::max(1u, std::thread::hardware_concurrency()); ++t)
        threads.emplace_back(work);
    for (auto& t : threads)
        t.join();
    if (made)
        std::printf("made %d JPEGs in %s\n", made.load(), qPrintable(dir));
    QStringList files;
    for (int i = 0; i < count; ++i)
        files << fileFor(dir, i, count);
    return files;
}

// Reads every file once so each timed run reads from memory.
inline void warm(const QStringList& files)
{
    for (const QString& f : files) {
        QFile file(f);
        if (file.open(QIODevice::ReadOnly))
            while (!file.read(1 << 20).isEmpty()) {
            }
    }
}

} // namespace LargeJpegs
