/*
 * Keeps one process-wide record of screen sizes and scale, which the getters read without asking
 * the screen again. The parameterless InitScreenMetrics picks the source, forced rectangles before
 * the primary screen, and the other overload stores the numbers. Pixmap loading and text measuring
 * stand apart from that record.
 */
#include "ScreenMetrics.h"

#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <optional>
#include <utility>

namespace {
struct Metrics
{
    int screenWidth = 0;
    int screenHeight = 0;
    int availableWidth = 0;
    int availableHeight = 0;
    double scale = 0.0;
};

Metrics metrics;
// Set by tests: the screen InitScreenMetrics() reads instead of the real one.
std::optional<std::pair<QRect, QRect>> forced;
}

void ForceScreenMetrics(const QRect &screen, const QRect &available)
{
    forced = std::make_pair(screen, available);
    InitScreenMetrics(screen, available);
}

void UnforceScreenMetrics()
{
    // The stored metrics keep the forced values until InitScreenMetrics() runs again.
    forced.reset();
}

void InitScreenMetrics(const QRect &screen, const QRect &available)
{
    metrics.screenWidth = screen.width();
    metrics.screenHeight = screen.height();
    metrics.availableWidth = available.width();
    metrics.availableHeight = available.height();
    // The smaller ratio lets a scaled layout fit both ways: 1920 x 1080 gives min(1.875, 1.40625)
    // = 1.40625.
    metrics.scale = std::min(metrics.screenWidth / 1024.0, metrics.screenHeight / 768.0);
}

void InitScreenMetrics()
{
    if (forced) {
        InitScreenMetrics(forced->first, forced->second);
        return;
    }
    const QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen) {
        // Null rectangles have width and height 0, so without a screen every size and the scale
        // become 0.
        InitScreenMetrics(QRect(), QRect());
        return;
    }
    InitScreenMetrics(screen->geometry(), screen->availableGeometry());
}

double GetScaleFactor()
{
    return metrics.scale;
}

int GetScreenWidth()
{
    return metrics.screenWidth;
}

int GetScreenHeight()
{
    return metrics.screenHeight;
}

QRect GetScreenRect()
{
    return QRect(0, 0, metrics.screenWidth, metrics.screenHeight);
}

QRect GetAvailableRect()
{
    return QRect(0, 0, metrics.availableWidth, metrics.availableHeight);
}

std::unique_ptr<QPixmap> LoadPixmap(const QString &path)
{
    // A folder is no picture: a layout entry without a picture names the bare image folder.
    if (!QFileInfo(path).isFile())
        return nullptr;
    return std::make_unique<QPixmap>(path);
}

QSize GetTextSize(const QString &text, const QFont &font)
{
    QString measured = text;
    // "ab " is measured as "ab_ ", so the result also includes the underscore's own width. Only
    // the last blank matters, and the height is one line of the font whatever the text.
    if (!measured.isEmpty() && measured.back() == QLatin1Char(' '))
        measured.insert(measured.size() - 1, QLatin1Char('_'));
    const QFontMetrics fm(font);
    return QSize(fm.horizontalAdvance(measured), fm.height());
}
