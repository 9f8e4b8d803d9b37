/*
 * Passes the decoder's megabyte limit to Qt's process-wide image reader setting.
 */
#include "ImageAllocationLimit.h"

#include <QImageReader>

void InitImageAllocationLimit()
{
    QImageReader::setAllocationLimit(PictureDecoder::kAllocationLimitMb);
}
