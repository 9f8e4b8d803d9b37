#pragma once

#include "ov.h"
#include "vidra.h"

#include <QSize>
#include <QString>

// Fills the recording blocks of the camera and screen recorders with their
// defaults and a path. A path longer than the field (259 UTF-8 bytes and the
// terminating zero) is reported, never shortened: a cut name would record
// into another file than the one the user chose.
class RecordParamsBuilder
{
public:
    static constexpr int kMaxPathBytes = 259;
    static constexpr int kMaxRecordWidth = 1920;
    static constexpr int kMaxRecordHeight = 1080;

    static VideoCapParams VideoDefaults();
    static ScreenRecParams ScreenDefaults();
    // False (field all zero) when the path does not fit.
    static bool SetPath(char (&field)[260], const QString &path);
    // The camera recording's size for pictures of this size: their own when they fit in
    // 1920 x 1080, else the largest size of their proportions inside it (even sides), so
    // that nothing is recorded stretched.
    static QSize FitRecordSize(QSize picture);
    // A camera whose own pictures are wider than 1920 or taller than 1080 (such a camera records
    // at 10 frames a second).
    static bool AboveRecordLimit(QSize camera);
};
