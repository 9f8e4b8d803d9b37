#pragma once
// Barcode reading and the codes of the last reading.
#include "ov.h"

#include <mutex>
#include <string>
#include <vector>

class BarcodeReader {
public:
    static BarcodeReader &instance();

    void clear();
    // See ovrDiscernBarcode.
    int discern(CamImage img, const int rect[4]);
    int count();
    int data(int index, char16_t *buf, int capacity);

private:
    BarcodeReader() = default;

    std::mutex m_mutex;
    std::vector<std::u16string> m_codes;
};
