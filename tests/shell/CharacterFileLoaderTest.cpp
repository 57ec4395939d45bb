// Starting from a character file that cannot be used: a pipe, a missing file or a refused place is
// told to the player, naming the file, and the start goes on without it (nothing waits on a pipe).

#include "shell/CharacterFile.h"

#include "core/FileProblems.h"
#include "core/GameState.h"
#include "shell/GameApp.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

TEST(CharacterFileLoaderTest, AnUnusableFileIsReportedByNameAndNoGameIsMade)
{
    testsupport::TempDir dir;
    const std::string savedFolder = dataFolder;
    dataFolder = dir.path();
    ASSERT_EQ(::mkfifo((dir.path() + "/pipe.ini").c_str(), 0600), 0);
    std::ofstream(dir.path() + "/far.ini") << "[Init]\r\nVersion=100\r\nMap=14\r\nX=2147483647\r\nY=9715\r\n";
    std::ofstream(dir.path() + "/old.ini") << "[Init]\r\nVersion=99\r\n";
    std::vector<std::string> reported;
    FileProblems::setSink([&](const std::string& line) { reported.push_back(line); });

    const struct {
        const char* name;
        const char* fault;
    } cases[] = {
        {"pipe.ini", " is not a regular file"},
        {"missing.ini", " is missing"},
        {"far.ini", " is refused: its place 2147483647, 9715, 0 is outside the map"},
        {"old.ini", " is refused: it is no character file of version 100"},
    };
    for (const auto& c : cases) {
        reported.clear();
        EXPECT_FALSE(loadCharacterFile(c.name, nullptr)) << c.name;
        EXPECT_EQ(reported, std::vector<std::string>{dir.path() + "/" + c.name + c.fault}) << c.name;
        EXPECT_EQ(gameApp, nullptr) << c.name;
    }
    FileProblems::setSink(nullptr);
    dataFolder = savedFolder;
}
