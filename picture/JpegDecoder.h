#pragma once
// JPEG pictures for PictureDecoder, through libjpeg: read from the stream a piece at a time,
// decoded at the DCT's own reduced scale when the picture is larger than its target, straight
// into the rows the caller wants, with the memory the decoder may allocate capped and the work
// of its scans bounded.
#include "PictureDecoder.h"
#include "PictureMemoryGate.h"
#include "PictureStream.h"

class JpegDecoder
{
public:
    // Scans a progressive picture may have; real encoders write about ten.
    static constexpr int kMaxScans = 500;
    // Blocks all scans together may pass over: each scan is a pass over every block of the
    // components it codes, at full size whatever the scale. A usual script of ten scans passes
    // over each block fewer than seven times, and the largest picture the budget takes has about
    // two million blocks.
    static constexpr qint64 kMaxScanBlocks = qint64(32) << 20;
    // Bytes read from a file at a time.
    static constexpr qint64 kPieceBytes = 64 * 1024;

    // announced: the size the picture's frame header gives; pixelLimit: the most pixels it may
    // announce. The ticket holds what the caller holds already; the decode adds its own memory
    // to it before allocating.
    static PictureDecoder::Result decode(PictureStream &stream, QSize announced, const PictureDecoder::Options &options,
                                         qint64 pixelLimit, PictureMemoryGate::Ticket &ticket);

    // The smallest n in 1..8 (quickOnly: of 1, 2, 4 and 8) for which the picture scaled by n/8
    // still covers what fits of it in target; 8 when it is no larger than target or target is
    // invalid.
    static int scaleEighths(QSize full, QSize target, bool quickOnly = false);
};
