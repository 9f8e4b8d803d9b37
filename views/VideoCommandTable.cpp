/*
 * Maps each command id to one handler; registering an id again replaces its row, page mode
 * included.
 */
#include "VideoCommandTable.h"

void VideoCommandTable::Add(int id, Handler handler)
{
    m_rows[id] = Row{std::move(handler), false};
}

void VideoCommandTable::AddOnEveryPage(int id, Handler handler)
{
    m_rows[id] = Row{std::move(handler), true};
}

bool VideoCommandTable::Run(QVideoWidget &page, int id, bool videoPageCurrent) const
{
    const auto it = m_rows.find(id);
    // Serves ignores the page mode, so it can be true where this refuses.
    if (it == m_rows.end() || (!videoPageCurrent && !it->second.everyPage))
        return false;
    it->second.handler(page);
    return true;
}
