// The application lives on main's stack, so it is gone before static
// destructors run.
#include "PictureDecoder.h"

#include <QApplication>
#include <QImageReader>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    // As the program that loads the library sets it at start, before any decode thread: Qt's
    // readers take a picture's budget.
    QImageReader::setAllocationLimit(PictureDecoder::kAllocationLimitMb);
    return RUN_ALL_TESTS();
}
