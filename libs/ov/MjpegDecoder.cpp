/*
 * Decodes one JPEG frame at a time with a TurboJPEG handle kept between calls, to BGR or to the
 * frame's own planes. Both decode paths go through checked(), which has prepare() splice in the
 * Huffman tables a frame lacks, then reads the header and compares the size before pixels are
 * decoded. They share the handle, the patched copy of the frame and the error text, so one object
 * serves one thread at a time. When a TurboJPEG header or decode call fails, its message is copied
 * first and the handle is then replaced.
 */
#include "MjpegDecoder.h"

#include <turbojpeg.h>

#include <array>
#include <cstring>

namespace ov {
namespace {

// The tables of the JPEG standard's annex K, which MJPEG cameras leave out.
constexpr uint8_t kDcLumBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
constexpr uint8_t kDcChrBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
// Shared by the luminance and chrominance DC tables, which differ only in their code length
// counts.
constexpr uint8_t kDcVals[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr uint8_t kAcLumBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr uint8_t kAcLumVals[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22, 0x71,
    0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33, 0x62, 0x72,
    0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34, 0x35, 0x36, 0x37,
    0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58, 0x59,
    0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a, 0x83,
    0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3,
    0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3,
    0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2,
    0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr uint8_t kAcChrBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr uint8_t kAcChrVals[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13, 0x22,
    0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62, 0x72, 0xd1,
    0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x35, 0x36,
    0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55, 0x56, 0x57, 0x58,
    0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76, 0x77, 0x78, 0x79, 0x7a,
    0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96, 0x97, 0x98, 0x99, 0x9a,
    0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba,
    0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda,
    0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Marker and length take 4 bytes, each table a class byte and 16 counts, then the values: 4 + 68 +
// 348 = 420.
constexpr size_t kTablesBytes = 4 + 4 * (1 + 16) + 12 + 162 + 12 + 162;

// One DHT segment with the four tables. A constant: the frame threads use it until the very
// end of the program, after every static made at run time may have gone.
constexpr std::array<uint8_t, kTablesBytes> standardTables()
{
    // The length field counts itself but not the marker: 420 - 2 = 418, stored high byte first as
    // 0x01 0xA2.
    std::array<uint8_t, kTablesBytes> seg{0xFF, 0xC4, uint8_t((kTablesBytes - 2) >> 8),
                                          uint8_t((kTablesBytes - 2) & 0xFF)};
    size_t at = 4;
    // The 16 counts must add up to nvals, because a reader finds the start of the next table from
    // their sum. Writing past the array would stop the build, as kTables is evaluated at compile
    // time.
    auto table = [&](uint8_t cls, const uint8_t *bits, const uint8_t *vals, size_t nvals) {
        seg[at++] = cls;
        for (size_t i = 0; i < 16; ++i)
            seg[at++] = bits[i];
        for (size_t i = 0; i < nvals; ++i)
            seg[at++] = vals[i];
    };
    // The high half of the class byte is 0 for DC and 1 for AC; the low half is the table number a
    // scan refers to, here 0 for luminance and 1 for chrominance.
    table(0x00, kDcLumBits, kDcVals, 12);
    table(0x10, kAcLumBits, kAcLumVals, 162);
    table(0x01, kDcChrBits, kDcVals, 12);
    table(0x11, kAcChrBits, kAcChrVals, 162);
    return seg;
}
constexpr auto kTables = standardTables();

// Offset of the first start-of-scan marker, or 0 when the markers before it
// already define Huffman tables (or the data is not a marker sequence).
size_t scanWithoutTables(const uint8_t *d, size_t n)
{
    if (n < 4 || d[0] != 0xFF || d[1] != 0xD8)
        return 0;
    size_t i = 2;
    // Four bytes must remain, since the marker and its length are read together. A segment that
    // claims to run past the end just ends the loop, with 0.
    while (i + 4 <= n) {
        if (d[i] != 0xFF)
            return 0;
        const uint8_t m = d[i + 1];
        if (m == 0xFF) { // fill byte
            // Moves one byte only, so that the last 0xFF of a run is taken as the start of the
            // marker.
            ++i;
            continue;
        }
        // A single table segment is enough to leave the frame as it is, even if it defines only
        // some tables.
        if (m == 0xC4)
            return 0;
        // At least 2 here, after the start marker, so 0 is free to mean that nothing is to be
        // inserted.
        if (m == 0xDA)
            return i;
        const size_t len = (size_t(d[i + 2]) << 8) | d[i + 3];
        if (len < 2)
            return 0;
        // The length includes its own two bytes but not the marker. A segment at 2 with length 67
        // puts the next marker at 2 + 2 + 67 = 71.
        i += 2 + len;
    }
    return 0;
}

} // namespace

MjpegDecoder::MjpegDecoder() : m_handle(tjInitDecompress()) {}

MjpegDecoder::~MjpegDecoder()
{
    if (m_handle)
        tjDestroy(static_cast<tjhandle>(m_handle));
}

void MjpegDecoder::reset()
{
    // After a failure TurboJPEG's handle can keep a broken state (the next good
    // frame reads as 0 x 0 or fails on a stale warning): start afresh.
    if (m_handle)
        tjDestroy(static_cast<tjhandle>(m_handle));
    m_handle = tjInitDecompress();
}

bool MjpegDecoder::needsTables(const uint8_t *data, size_t bytes)
{
    return scanWithoutTables(data, bytes) != 0;
}

std::vector<uint8_t> MjpegDecoder::withTables(const uint8_t *data, size_t bytes)
{
    const size_t sos = scanWithoutTables(data, bytes);
    if (!sos)
        return {};
    std::vector<uint8_t> out;
    out.reserve(bytes + kTables.size());
    // The tables go right before the scan, where no segment is split and they are defined before
    // their first use.
    out.insert(out.end(), data, data + sos);
    out.insert(out.end(), kTables.begin(), kTables.end());
    out.insert(out.end(), data + sos, data + bytes);
    return out;
}

// Returns data itself, or m_patched with bytes raised to the new length. The patched pointer holds
// only until the next frame that needs tables.
const uint8_t *MjpegDecoder::prepare(const uint8_t *data, size_t &bytes)
{
    const size_t sos = scanWithoutTables(data, bytes);
    if (!sos)
        return data;
    // The buffer keeps its capacity from frame to frame.
    m_patched.resize(bytes + kTables.size());
    std::memcpy(m_patched.data(), data, sos);
    std::memcpy(m_patched.data() + sos, kTables.data(), kTables.size());
    std::memcpy(m_patched.data() + sos + kTables.size(), data + sos, bytes - sos);
    bytes = m_patched.size();
    return m_patched.data();
}

const uint8_t *MjpegDecoder::checked(const uint8_t *data, size_t &bytes, int width, int height, int *subsampling)
{
    // The handle is null when tjInitDecompress() failed, in the constructor or in reset().
    if (!m_handle || !data || bytes < 4) {
        m_error = "no decoder or no data";
        return nullptr;
    }
    const uint8_t *d = prepare(data, bytes);
    int w = 0, h = 0, colorspace = 0;
    auto tj = static_cast<tjhandle>(m_handle);
    if (tjDecompressHeader3(tj, d, (unsigned long)bytes, &w, &h, subsampling, &colorspace) != 0) {
        // Copied before reset(), which destroys the handle that owns the message.
        m_error = tjGetErrorStr2(tj);
        reset();
        return nullptr;
    }
    // The header was read without error, so the handle is kept.
    if (w != width || h != height) {
        m_error = "frame of " + std::to_string(w) + "x" + std::to_string(h) + " where " + std::to_string(width) +
                  "x" + std::to_string(height) + " was set";
        return nullptr;
    }
    return d;
}

bool MjpegDecoder::decode(const uint8_t *data, size_t bytes, int width, int height, uint8_t *bgr, int bgrStride)
{
    int subsamp = 0;
    // checked() takes bytes by reference: from here on it is the length of d, 420 more than the
    // caller's when tables were inserted.
    const uint8_t *d = checked(data, bytes, width, height, &subsamp);
    if (!d)
        return false;
    auto tj = static_cast<tjhandle>(m_handle);
    // Stopping on warnings turns damage TurboJPEG would otherwise conceal into a failure; bgr may
    // be partly written by then.
    if (tjDecompress2(tj, d, (unsigned long)bytes, bgr, width, bgrStride, height, TJPF_BGR, TJFLAG_STOPONWARNING) !=
        0) {
        m_error = tjGetErrorStr2(tj);
        reset();
        return false;
    }
    return true;
}

bool MjpegDecoder::decodePlanes(const uint8_t *data, size_t bytes, int width, int height, std::vector<uint8_t> &buffer,
                                Planes &planes)
{
    int subsamp = 0;
    const uint8_t *d = checked(data, bytes, width, height, &subsamp);
    if (!d)
        return false;
    auto tj = static_cast<tjhandle>(m_handle);
    const unsigned long size = tjBufSizeYUV2(width, 1, height, subsamp);
    // Checked before subsamp is used as an index into the MCU tables below.
    if (size == (unsigned long)-1 || subsamp < 0 || subsamp >= TJ_NUMSAMP) {
        m_error = "a subsampling the decoder does not know";
        return false;
    }
    buffer.resize(size);
    if (tjDecompressToYUV2(tj, d, (unsigned long)bytes, buffer.data(), width, 1, height, TJFLAG_STOPONWARNING) != 0) {
        m_error = tjGetErrorStr2(tj);
        reset();
        return false;
    }
    // Cleared so that a grey frame after a colour one keeps no old chroma pointers. On failure the
    // caller's planes stay untouched.
    planes = Planes{};
    planes.count = subsamp == TJSAMP_GRAY ? 1 : 3;
    const uint8_t *at = buffer.data();
    for (int i = 0; i < planes.count; ++i) {
        planes.data[i] = at;
        // Row alignment 1 means no padding, so the stride is the plane's width. That can exceed
        // the picture's: 641 pixels in 4:2:0 give 642 for Y and 321 for chroma.
        planes.stride[i] = tjPlaneWidth(i, width, subsamp);
        // The planes lie back to back: 640x480 in 4:2:0 puts Cb at 307200 and Cr at 384000. They
        // point into buffer and last only until it is resized or freed.
        at += size_t(planes.stride[i]) * tjPlaneHeight(i, height, subsamp);
    }
    // A block of 8 pixels of chroma covers the MCU: 8, 16 or 32 pixels of the picture.
    planes.shiftX = tjMCUWidth[subsamp] / 16;
    // Integer division maps 8, 16 and 32 to shifts of 0, 1 and 2, so 4:2:0 gives 1 and 1, and
    // 4:1:1 gives 2 and 0.
    planes.shiftY = tjMCUHeight[subsamp] / 16;
    return true;
}

} // namespace ov
