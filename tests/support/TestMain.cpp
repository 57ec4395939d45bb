#include <cstdlib>

#include <gtest/gtest.h>

// Tests run headless: message boxes print to standard error instead of blocking.
int main(int argc, char** argv)
{
    setenv("Q7_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
