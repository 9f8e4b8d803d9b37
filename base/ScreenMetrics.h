#pragma once

#include <QFont>
#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

#include <memory>

// Screen sizes and the UI scale factor, stored once while the main window builds itself.
// Layouts are designed for 1024 x 768; callers multiply by GetScaleFactor() and truncate.

// Reads the primary screen's full and available geometry.
void InitScreenMetrics();
// Uses the given rectangles instead of the screen's (tests and fixed layouts).
void InitScreenMetrics(const QRect &screen, const QRect &available);

// Tests: every later InitScreenMetrics() uses these rectangles until unforced.
void ForceScreenMetrics(const QRect &screen, const QRect &available);
void UnforceScreenMetrics();

// min(screen width / 1024, screen height / 768); 0.0 until initialised.
double GetScaleFactor();
int GetScreenWidth();
int GetScreenHeight();
// QRect(0, 0, screen width, screen height).
QRect GetScreenRect();
// QRect(0, 0, available width, available height): a size, whatever side the panels take.
QRect GetAvailableRect();

// A new pixmap loaded from `path` (files or built-in ":" resources), or null when no such
// file exists. A file that exists but cannot be decoded gives a pixmap whose isNull() is true.
std::unique_ptr<QPixmap> LoadPixmap(const QString &path);

// The size of `text` in `font`. A trailing blank is measured with an underscore before it,
// so that the blank counts.
QSize GetTextSize(const QString &text, const QFont &font);
