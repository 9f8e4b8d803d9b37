#pragma once

#include <functional>
#include <map>

class QVideoWidget;

// Which command ids a program's video page serves and with which handler. Each program
// registers its rows (mostly the page's shared handlers); ids without a row do nothing.
class VideoCommandTable
{
public:
    using Handler = std::function<void(QVideoWidget &page)>;

    // Served while the video page is the current page.
    void Add(int id, Handler handler);
    // Served on any page (the page is not repainted for them).
    void AddOnEveryPage(int id, Handler handler);

    // Runs the row of id; false when this table has none for the page mode.
    bool Run(QVideoWidget &page, int id, bool videoPageCurrent) const;
    bool Serves(int id) const { return m_rows.count(id) != 0; }

private:
    struct Row
    {
        Handler handler;
        bool everyPage = false;
    };
    std::map<int, Row> m_rows;
};
