#pragma once
// The camera's size table as list positions, largest picture area first. Built once
// from the table bytes; read-only afterwards, so any thread may read it.
#include <QList>
#include <QSize>

class WifiResolutionList
{
public:
    // From the table as the camera library returns it; empty for none or zero rows.
    explicit WifiResolutionList(const unsigned char *table);

    bool IsEmpty() const { return m_positions.isEmpty(); }
    int Count() const { return int(m_positions.size()); }
    // The table row of a position; -1 outside the list.
    int Row(int position) const;
    QSize RowSize(int row) const;
    int RowFps(int row) const;
    // The position of a picture size: the first row of that size (row 0 when none
    // has it), then the first position leading to that row; -1 when none does.
    int PositionOfSize(QSize size) const;

private:
    struct Entry {
        int width, height, fps;
    };
    QList<Entry> m_rows;
    QList<int> m_positions;
};
