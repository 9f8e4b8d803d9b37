#pragma once

// Helpers over rectangles and packed 24-bit pixel buffers (3 bytes a pixel,
// no padding between rows).

class QColor;
class QPainter;

// Largest rectangle of aspect aspectW : aspectH centred in the box
// (right and bottom lie just outside it). An empty box or aspect writes
// nothing. Always returns 0.
int FitRectKeepAspect(int left, int top, int right, int bottom, int aspectW, int aspectH,
                      int *outLeft, int *outTop, int *outRight, int *outBottom);

// Copies the centred cropW x cropH part of src into dst. A crop larger
// than the source leaves dst untouched.
void CropCenterRgb24(unsigned char *dst, const unsigned char *src, unsigned srcW, unsigned srcH,
                     unsigned cropW, unsigned cropH);

// Scales src (srcW x srcH) into dst (dstW x dstH): a box average for a whole
// reduction factor, else bilinear. Sizes the bilinear method cannot take
// (below 2 x 2) leave dst untouched.
void ResampleRgb24(unsigned char *dst, const unsigned char *src, unsigned srcW, unsigned srcH,
                   unsigned dstW, unsigned dstH);

// Draws the fixed glyph centred in a w x h area, with a soft shadow.
void DrawVectorGlyph(QPainter *painter, int w, int h, const QColor &fill);
