// GoogleTest entry for the tests without a main of their own.
#include "SelectedTests.h"

int main(int argc, char **argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    return RunSelectedTests();
}
