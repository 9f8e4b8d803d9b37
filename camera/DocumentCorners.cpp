/*
 * Runs the library's deskew on a frame for its corner points and publishes them together.
 */
#include "DocumentCorners.h"

void DocumentCorners::Detect(CamImage image)
{
    int points[8] = {};
    ovDeskewImage(image, 0, points, nullptr);
    // Locked only after the detection, so Get does not wait for it.
    std::lock_guard lock(m_mutex);
    for (int i = 0; i < 4; ++i)
        m_corners[size_t(i)] = QPoint(points[2 * i], points[2 * i + 1]);
}

std::array<QPoint, 4> DocumentCorners::Get() const
{
    std::lock_guard lock(m_mutex);
    return m_corners;
}
