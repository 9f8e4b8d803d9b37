#pragma once
// JPEG pictures for PictureDecoder, through libjpeg: decoded at the DCT's own reduced scale
// when the picture is larger than its target, straight into the rows the caller wants, with
// the memory the decoder may allocate capped and the number of scans bounded.
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"

class JpegDecoder
{
public:
    // Scans a progressive picture may have; real encoders write about ten.
    static constexpr int kMaxScans = 500;

    // pixelLimit: the most pixels the header may announce. The ticket holds what the caller
    // holds already (the bytes); the decode adds its own memory to it before allocating.
    static PictureDecoder::Result decode(const QByteArray &bytes, const PictureDecoder::Options &options,
                                         qint64 pixelLimit, PictureMemoryGate::Ticket &ticket);

    // The smallest n in 1..8 (quickOnly: of 1, 2, 4 and 8) for which the picture scaled by n/8
    // still covers what fits of it in target; 8 when it is no larger than target or target is
    // invalid.
    static int scaleEighths(QSize full, QSize target, bool quickOnly = false);
};
