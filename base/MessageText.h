// A message's text kept within what its box may take of the screen: a long path, which has no
// blank to wrap at, would otherwise make its box wider than the screen and put the box's buttons
// out of reach.
#pragma once

#include <QString>

class QFontMetrics;

// The widest one line of a message box's text may be on a screen whose work area is that wide
// (0, for a screen not known yet, sets no limit).
int MessageTextWidth(int availableWidth);

// text, with break points (zero-width spaces) where a run without a place to wrap is wider than
// width: after its last path separator that keeps the line within width, else before the
// character that would pass it. Nothing of the text is left out.
QString BreakLongRuns(const QString &text, const QFontMetrics &metrics, int width);

// path as it fits width on one line: whole when it fits, else its folder shortened in the middle
// ("/home/te…/Lesson_3/20261214.jpg") so that the file's name stays whole; a name that does not
// fit by itself is shortened in its middle too.
QString ShortenPathInMiddle(const QString &path, const QFontMetrics &metrics, int width);
