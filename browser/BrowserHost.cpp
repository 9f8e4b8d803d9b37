/*
 * Keeps one BrowserHost pointer for the whole process, without owning it; removing a host already
 * replaced changes nothing.
 */
#include "BrowserHost.h"

namespace {
BrowserHost *&slot()
{
    static BrowserHost *installed = nullptr;
    return installed;
}
}

void BrowserHost::Install(BrowserHost *host)
{
    slot() = host;
}

void BrowserHost::Remove(BrowserHost *host)
{
    if (slot() == host)
        slot() = nullptr;
}

BrowserHost *BrowserHost::Installed()
{
    return slot();
}
