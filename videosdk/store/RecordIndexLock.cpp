/*
 * Holds the one mutex of the process, built on first use.
 */
#include "store/RecordIndexLock.h"

std::mutex& RecordIndexLock::Mutex()
{
    static std::mutex mutex;
    return mutex;
}
