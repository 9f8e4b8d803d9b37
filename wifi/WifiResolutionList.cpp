/*
 * Reads rows of width, height and frame rate from a byte table and orders them by picture area,
 * largest first. m_rows keeps the table's order, while m_positions maps each list position to a
 * row.
 */
#include "WifiResolutionList.h"

#include "kavix.h"

#include <QtEndian>

#include <algorithm>
#include <functional>

WifiResolutionList::WifiResolutionList(const unsigned char *table)
{
    if (!table)
        return;
    const int n = table[0];
    QList<qint64> areas;
    for (int i = 0; i < n; ++i) {
        const unsigned char *row = table + KAVIX_TABLE_ROW_OFFSET(i);
        const Entry r{qFromLittleEndian<qint32>(row), qFromLittleEndian<qint32>(row + 4),
                    qFromLittleEndian<qint32>(row + 8)};
        m_rows.append(r);
        // Widened to 64 bits before multiplying, as the product of two 32-bit values can overflow
        // an int.
        areas.append(qint64(r.width) * r.height);
    }
    // Areas 307200, 2073600 and 921600 give positions 1, 2, 0.
    QList<qint64> sorted = areas;
    std::sort(sorted.begin(), sorted.end(), std::greater<>());
    // Rows of equal area all lead to the first of them.
    for (qint64 area : std::as_const(sorted))
        m_positions.append(int(areas.indexOf(area)));
}

int WifiResolutionList::Row(int position) const
{
    return position >= 0 && position < m_positions.size() ? m_positions[position] : -1;
}

QSize WifiResolutionList::RowSize(int row) const
{
    return row >= 0 && row < m_rows.size() ? QSize(m_rows[row].width, m_rows[row].height) : QSize(0, 0);
}

int WifiResolutionList::RowFps(int row) const
{
    return row >= 0 && row < m_rows.size() ? m_rows[row].fps : 0;
}

int WifiResolutionList::PositionOfSize(QSize size) const
{
    // Starting at 0 makes an unknown size count as row 0; with an empty list the search below
    // gives -1.
    int row = 0;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i].width == size.width() && m_rows[i].height == size.height()) {
            row = i;
            break;
        }
    return int(m_positions.indexOf(row));
}
