/*
 * Starts the shared program with the USB traits and parts and returns its exit code.
 */
#include "BuildTraits.h"
#include "LumaroMain.h"

int main(int argc, char **argv)
{
    return LumaroMain(argc, argv, BuildTraits::usb(), ProgramParts::usb());
}
