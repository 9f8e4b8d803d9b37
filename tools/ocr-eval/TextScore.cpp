/*
 * Scores a recognised text by edit distance: both texts are normalised alike, then compared by
 * code points for characters and by lists of words for words.
 */
#include "TextScore.h"

#include <QStringList>

#include <algorithm>
#include <vector>

namespace {

template <typename Seq>
size_t editDistance(const Seq &a, const Seq &b)
{
    const size_t na = size_t(a.size()), nb = size_t(b.size());
    // One row of the distance table is enough, because diag keeps the upper-left value that row[j]
    // has just overwritten.
    std::vector<size_t> row(nb + 1);
    for (size_t j = 0; j <= nb; ++j)
        row[j] = j;
    for (size_t i = 1; i <= na; ++i) {
        size_t diag = row[0];
        row[0] = i;
        for (size_t j = 1; j <= nb; ++j) {
            const size_t up = row[j];
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diag + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diag = up;
        }
    }
    return row[nb];
}

double accuracy(size_t distance, size_t length)
{
    // An empty truth cannot be divided by: it scores 1 against an empty text, otherwise 0.
    if (length == 0)
        return distance == 0 ? 1.0 : 0.0;
    // Surplus text can cost more than the whole length: 5 edits on 4 characters give -0.25, raised
    // to 0.
    return std::max(0.0, 1.0 - double(distance) / double(length));
}

} // namespace

QString TextScore::normalised(const QString &text, bool cjk)
{
    const QString simple = text.simplified();
    if (!cjk)
        return simple;
    QString out;
    for (const QChar c : simple)
        if (!c.isSpace())
            out += c;
    return out;
}

TextScore::TextScore(const QString &truth, const QString &recognised, bool cjk)
{
    const QString t = normalised(truth, cjk), r = normalised(recognised, cjk);
    const QList<uint> tc = t.toUcs4(), rc = r.toUcs4();
    m_characters = accuracy(editDistance(tc, rc), tc.size());
    if (cjk) { // no words to split: every character is one
        m_words = m_characters;
        return;
    }
    const QStringList tw = t.split(u' ', Qt::SkipEmptyParts), rw = r.split(u' ', Qt::SkipEmptyParts);
    m_words = accuracy(editDistance(tw, rw), size_t(tw.size()));
}
