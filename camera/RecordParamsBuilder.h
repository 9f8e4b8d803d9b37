#pragma once

#include "ov.h"
#include "vidra.h"

#include <QString>

// Fills the recording blocks of the camera and screen recorders with their
// defaults and a path. A path longer than the field (259 UTF-8 bytes and the
// terminating zero) is reported, never shortened: a cut name would record
// into another file than the one the user chose.
class RecordParamsBuilder
{
public:
    static constexpr int kMaxPathBytes = 259;

    static VideoCapParams VideoDefaults();
    static ScreenRecParams ScreenDefaults();
    // False (field all zero) when the path does not fit.
    static bool SetPath(char (&field)[260], const QString &path);
};
