// The test programs' main: every test runs as on a plant workstation without a display, with the
// pt_BR locale (comma decimals), whatever the shell that started it.

#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("LANG", "pt_BR.UTF-8", 1);
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
