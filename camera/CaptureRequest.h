#pragma once
// One snapshot to save: where, and how the frame is shaped first.
#include <QRect>
#include <QString>

struct CaptureRequest {
    QString path;
    bool crop = false;
    QRect rect;
    bool deskew = false;
    int rotation = 0; // degrees, as the library turns
    // 0: a snapshot for the pictures folder (Saved, Failed, Refused); any other: a caller's
    // own capture, whatever becomes of it reported once under this tag (Captured).
    int tag = 0;
};
