#include "PixelBuffer.h"

#include <algorithm>
#include <cstdint>
#include <new>
#include <utility>

#include <sys/mman.h>

namespace {

// The size of a huge page on x86-64 and arm64 with 4 KiB pages; where the system has other
// sizes or none, the advice only goes unheeded.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kPage = 4096;

size_t roundUp(size_t n, size_t to)
{
    return (n + to - 1) / to * to;
}

} // namespace

PixelBuffer::PixelBuffer(size_t bytes)
{
    if (bytes == 0)
        return;
    // From half a huge page on, the rows are mapped by themselves (a 1080p grey picture is just short
    // of one huge page).
    if (bytes < kHugePage / 2) {
        m_heap.reset(new (std::nothrow) unsigned char[bytes]);
        m_data = m_heap.get();
        m_size = m_data ? bytes : 0;
        return;
    }
    // On a huge page's boundary: mapped with a huge page to spare, then trimmed. Only the whole
    // huge pages the rows fill (or all but an eighth of) are advised: a part of one in its own
    // would be resident whole (a 1.2 MB thumbnail taking 2 MB); the rest faults by ordinary page.
    const size_t advised = (bytes + kHugePage / 8) / kHugePage * kHugePage;
    const size_t length = std::max(advised, roundUp(bytes, kPage));
    void *mapped = ::mmap(nullptr, length + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        return;
    auto *start = static_cast<unsigned char *>(mapped);
    auto *aligned = reinterpret_cast<unsigned char *>(roundUp(reinterpret_cast<uintptr_t>(start), kHugePage));
    if (aligned > start)
        ::munmap(start, size_t(aligned - start));
    if (const size_t tail = size_t(start + length + kHugePage - (aligned + length)))
        ::munmap(aligned + length, tail);
    if (advised)
        ::madvise(aligned, advised, MADV_HUGEPAGE); // advice: refused, the rows are ordinary pages
    m_data = aligned;
    m_size = bytes;
    m_mapped = length;
}

PixelBuffer::~PixelBuffer()
{
    release();
}

PixelBuffer::PixelBuffer(PixelBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_mapped(std::exchange(other.m_mapped, 0))
    , m_heap(std::move(other.m_heap))
{
}

PixelBuffer &PixelBuffer::operator=(PixelBuffer &&other) noexcept
{
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_mapped = std::exchange(other.m_mapped, 0);
        m_heap = std::move(other.m_heap);
    }
    return *this;
}

void PixelBuffer::release()
{
    if (m_mapped)
        ::munmap(m_data, m_mapped);
    m_heap.reset();
    m_data = nullptr;
    m_size = 0;
    m_mapped = 0;
}
