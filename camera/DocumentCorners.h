#pragma once
// The document corners found in the last frame, all four from one frame.
// Threads: Detect on the frame thread; Get on the GUI thread. m_mutex guards the corners;
// nothing is taken under it.
#include "ov.h"

#include <QPoint>

#include <array>
#include <mutex>

class DocumentCorners
{
public:
    // Finds the document in image (which it may change) and keeps its corners.
    void Detect(CamImage image);
    std::array<QPoint, 4> Get() const;

private:
    mutable std::mutex m_mutex;
    std::array<QPoint, 4> m_corners{};
};
