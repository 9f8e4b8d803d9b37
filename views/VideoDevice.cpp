/*
 * Defines the interface's destructor out of line, with nothing of its own to release.
 */
#include "VideoDevice.h"

VideoDevice::~VideoDevice() = default;
