/*
 * Invokes the callback fixed at construction; an empty one would throw.
 */
#include "PictureLoaderNudge.h"

PictureLoaderNudge::PictureLoaderNudge(std::function<void()> deliver)
    : m_deliver(std::move(deliver))
{
}

void PictureLoaderNudge::nudge()
{
    m_deliver();
}
