#include "MessageText.h"

#include <QFontMetrics>

#include <algorithm>
#include <limits>

namespace {
constexpr QChar kBreak(0x200B);

bool IsSeparator(QChar c)
{
    return c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char('_') || c == QLatin1Char('-')
           || c == QLatin1Char('.');
}
} // namespace

int MessageTextWidth(int availableWidth)
{
    if (availableWidth <= 0)
        return std::numeric_limits<int>::max();
    // Half the screen at most, as the toolkit's own boxes keep to, less the icon and margins.
    return std::max(availableWidth / 2 - 100, 100);
}

QString BreakLongRuns(const QString &text, const QFontMetrics &metrics, int width)
{
    QString out;
    out.reserve(text.size() + text.size() / 16);
    qsizetype runStart = 0;      // where the run of out without a place to wrap begins
    qsizetype afterSeparator = -1; // in out, just after the run's last separator
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isSpace() || c == kBreak) {
            out += c;
            runStart = out.size();
            afterSeparator = -1;
            continue;
        }
        qsizetype charAt = out.size();
        out += c;
        if (c.isHighSurrogate() && i + 1 < text.size())
            out += text.at(++i); // one character
        const auto tooWide = [&] { return charAt > runStart && metrics.horizontalAdvance(out.mid(runStart)) > width; };
        if (tooWide() && afterSeparator > runStart) {
            out.insert(afterSeparator, kBreak);
            runStart = afterSeparator + 1;
            ++charAt;
        }
        if (tooWide()) {
            out.insert(charAt, kBreak);
            runStart = ++charAt;
        }
        if (runStart > afterSeparator)
            afterSeparator = -1;
        if (IsSeparator(c))
            afterSeparator = out.size();
    }
    return out;
}

QString ShortenPathInMiddle(const QString &path, const QFontMetrics &metrics, int width)
{
    if (metrics.horizontalAdvance(path) <= width)
        return path;
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash > 0) {
        const QString name = path.mid(slash); // with its slash
        const QString folder = metrics.elidedText(path.left(slash), Qt::ElideMiddle,
                                                  width - metrics.horizontalAdvance(name));
        // Something of the folder beside the ellipsis, else the name is too long to keep whole.
        if (folder.size() > 1)
            return folder + name;
    }
    return metrics.elidedText(path, Qt::ElideMiddle, width);
}
