// GoogleTest entry for the tests that need a scratch disk of their own to fill (ScratchDisk.h):
// mounted before QApplication starts any thread, named to the tests by LUMARO_SCRATCH_DISK.
#include "ScratchDisk.h"
#include "SelectedTests.h"

#include <QApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    const std::string disk = scratchdisk::Mount("24m");
    if (!disk.empty())
        setenv("LUMARO_SCRATCH_DISK", disk.c_str(), 1);
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
