// GoogleTest entry for tests that need a QApplication (widgets, fonts, pixmaps).
#include "SelectedTests.h"

#include <QApplication>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
