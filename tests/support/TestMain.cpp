#include <cstdlib>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "core/Random.h"
#include "core/SaveStream.h"

namespace {

// Every test starts without a save stream and with its error flag clear, and with the game's
// random generators in the state a fresh program has, whatever the test before it left.
class SharedStateReset : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override
    {
        SaveStream::current = nullptr;
        SaveStream::error = false;
        seedRandom(0x0BAD0BADu);
        seedRandom15(1u);
    }
};

} // namespace

// Tests run headless: message boxes print to standard error instead of blocking. Each test program
// (and the programs it starts) keeps its single-instance locks in a private folder of its own, so
// that test runs in parallel, and a game that is running, do not meet. Mesa draws on the calling
// thread and keeps no shader cache, whose writer thread the leak checker trips on at exit.
int main(int argc, char** argv)
{
    setenv("Q7_HEADLESS", "1", 0);
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("ALSOFT_DRIVERS", "null", 0);
    setenv("LP_NUM_THREADS", "0", 0);
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 0);
    char lockFolder[] = "/tmp/q7-test-locks-XXXXXX";
    const bool ownLockFolder = mkdtemp(lockFolder) != nullptr;
    if (ownLockFolder)
        setenv("Q7_TEST_INSTANCE_DIR", lockFolder, 1);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new SharedStateReset);
    const int result = RUN_ALL_TESTS();
    if (ownLockFolder) {
        std::error_code ignored;
        std::filesystem::remove_all(lockFolder, ignored);
    }
    return result;
}
