#pragma once
// Owns one camera-library image and releases it when replaced or destroyed.
#include "ov.h"

#include <utility>

class CamImageHolder {
public:
    CamImageHolder() = default;
    explicit CamImageHolder(CamImage image) : m_image(image) {}
    CamImageHolder(const CamImageHolder &) = delete;
    CamImageHolder &operator=(const CamImageHolder &) = delete;
    CamImageHolder(CamImageHolder &&other) noexcept : m_image(std::exchange(other.m_image, 0)) {}
    CamImageHolder &operator=(CamImageHolder &&other) noexcept
    {
        reset(std::exchange(other.m_image, 0));
        return *this;
    }
    ~CamImageHolder() { reset(); }

    CamImage get() const { return m_image; }
    explicit operator bool() const { return m_image != 0; }
    // Releases the held image and holds the given one.
    void reset(CamImage image = 0)
    {
        if (m_image && m_image != image)
            ovReleaseImage(m_image);
        m_image = image;
    }
    // Gives up ownership.
    CamImage release() { return std::exchange(m_image, 0); }

private:
    CamImage m_image = 0;
};
