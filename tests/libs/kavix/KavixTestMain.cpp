// The application lives on main's stack, so it is gone before static
// destructors run; the simulated camera's thread needs it for Qt's plugins.
#include "SelectedTests.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QCoreApplication app(argc, argv);
    return RunSelectedTests();
}
