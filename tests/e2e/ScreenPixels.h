#pragma once
// Pixel counts in screenshots of the end-to-end tests.
#include "E2EHelpers.h"
#include "Spread.h"

#include <QColor>
#include <QImage>
#include <QRect>

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace e2e {

// The screen now, kept as `file` where the walks keep their screenshots (LUMARO_SHOT_DIR, else
// the sandbox).
// Where a screenshot named file is kept: LUMARO_SHOT_DIR when set, else the sandbox.
inline QString KeptShotPath(const QString &file, const ProgramSandbox &box)
{
    const QString dir = qEnvironmentVariable("LUMARO_SHOT_DIR", box.root.path());
    QDir().mkpath(dir);
    return QDir(dir).filePath(file);
}

inline QImage KeptShot(const QString &file, const ProgramSandbox &box, const QProcessEnvironment &env)
{
    const QString path = KeptShotPath(file, box);
    QFile::remove(path);
    Grab(path, env);
    return QImage(path).convertToFormat(QImage::Format_RGB32);
}

// How many pixels of a rectangle of the shot (clipped to it) match.
inline int CountPixels(const QImage &shot, const QRect &r, const std::function<bool(QColor)> &match)
{
    int n = 0;
    const QRect in = r & shot.rect();
    for (int y = in.top(); y <= in.bottom(); ++y)
        for (int x = in.left(); x <= in.right(); ++x)
            n += match(shot.pixelColor(x, y));
    return n;
}

// The skin of the program's bars and pop-ups, over whatever lies beneath.
inline bool Skin(QColor c)
{
    return c.red() >= 25 && c.red() <= 75 && c.green() >= 35 && c.green() <= 90 && c.blue() >= 50
           && c.blue() <= 105 && c.blue() > c.red() + 10;
}

// The pure red, blue and green of pens and test pictures.
inline bool Red(QColor c)
{
    return c.red() > 180 && c.green() < 80 && c.blue() < 80;
}
inline bool Blue(QColor c)
{
    return c.blue() > 180 && c.red() < 80 && c.green() < 80;
}
inline bool Green(QColor c)
{
    return c.green() > 180 && c.red() < 80 && c.blue() < 80;
}

// The light red of what the skin's texts ask attention for: the tip's path, the Wi-Fi panel's status.
inline bool Alert(QColor c)
{
    return c.red() >= 230 && std::abs(c.green() - 160) <= 30 && std::abs(c.blue() - 160) <= 30;
}

// The light blue of the snapshot tip's links.
inline bool Link(QColor c)
{
    return std::abs(c.red() - 128) <= 24 && std::abs(c.green() - 200) <= 24 && c.blue() >= 230;
}

// Pixel spread (grey levels) of a rectangle of the shot: the grabber's own measure.
using xgrab::Spread;

// Sampled pixels of r (inside both shots) that differ clearly between two shots: a small
// moving thing shows where a percentage rounds to nothing.
inline int ChangedSamples(const QImage &was, const QImage &now, const QRect &r)
{
    int changed = 0;
    const QRect in = r & was.rect() & now.rect();
    for (int y = in.top(); y <= in.bottom(); y += 4)
        for (int x = in.left(); x <= in.right(); x += 4)
            changed += std::abs(qGray(was.pixel(x, y)) - qGray(now.pixel(x, y))) > 30;
    return changed;
}

// Sampled pixels of r (inside both shots) that differ clearly between two shots, in percent.
inline int ChangedPercent(const QImage &was, const QImage &now, const QRect &r)
{
    const QRect in = r & was.rect() & now.rect();
    const int all = ((in.width() + 3) / 4) * ((in.height() + 3) / 4);
    return all > 0 ? ChangedSamples(was, now, r) * 100 / all : 0;
}

} // namespace e2e
