#pragma once
// Reads the barcodes in a region of a window's picture, the teacher's marks included: a web
// link opens in the browser and every code's text goes to the clipboard. GUI thread.
#include <functional>

class QRect;
class QString;
class QWidget;

class BarcodeReader
{
public:
    // Two attempts; `tell` gets the message for a code that is no web link and for no code read.
    static void Read(QWidget &window, const QRect &region, const std::function<void(const QString &)> &tell);
};
