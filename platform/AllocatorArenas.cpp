#include "AllocatorArenas.h"

#include <malloc.h>

void LimitAllocatorArenas()
{
    // MALLOC_ARENA_MAX in the environment is read before this: the program's own count holds.
    mallopt(M_ARENA_MAX, kAllocatorArenas);
}
