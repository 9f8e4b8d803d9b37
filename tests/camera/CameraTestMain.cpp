// Queued signals and timers of the device interface need an event loop.
#include "SelectedTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
