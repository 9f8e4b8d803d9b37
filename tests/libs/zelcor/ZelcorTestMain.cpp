// The application lives on main's stack, so it is gone before static
// destructors run.
#include "AllocatorArenas.h"
#include "PictureDecoder.h"
#include "SelectedTests.h"

#include <QApplication>
#include <QImageReader>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // The allocator as the programs that load the library set it up.
    LimitAllocatorArenas();
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program that loads the library sets it at start, before any decode thread: Qt's
    // readers take a picture's budget.
    QImageReader::setAllocationLimit(PictureDecoder::kAllocationLimitMb);
    return RunSelectedTests();
}
