#pragma once

#include "BuildTraits.h"
#include "ImageAllocationLimit.h"
#include "ProgramParts.h"

#include <QString>

// The program: one instance, the user's language, the camera check, the main window and
// the event loop. Returns the exit code.
int LumaroMain(int argc, char **argv, const BuildTraits &traits, const ProgramParts &parts);
