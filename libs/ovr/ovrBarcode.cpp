// C entry points of barcode reading.
#include "ovr.h"

#include "BarcodeReader.h"

extern "C" {

// Only calls clear on the shared reader, as ovrDeinitBarcode does, and reports success regardless.
int ovrInitBarcode(void)
{
    BarcodeReader::instance().clear();
    return 0;
}

int ovrDeinitBarcode(void)
{
    BarcodeReader::instance().clear();
    return 0;
}

// The codes found stay with the shared reader, where ovrGetBarcodeCount and ovrGetBarcodeData
// fetch them.
int ovrDiscernBarcode(CamImage img, const int rect[4])
{
    return BarcodeReader::instance().discern(img, rect);
}

int ovrGetBarcodeCount(void)
{
    return BarcodeReader::instance().count();
}

int ovrGetBarcodeData(int index, char16_t *buf, int capacity)
{
    return BarcodeReader::instance().data(index, buf, capacity);
}

} // extern "C"
