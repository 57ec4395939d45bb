/*
 * Checks that a finished run is replayed when the request, the game folder's files and the
 * program's stamp all match, and that the program runs again otherwise. The fixture's run() hands
 * startSlotOnce a callback in place of the real program, and the callback's counter tells a replay
 * from a fresh run. The tests compare that counter, the returned output and the files left in the
 * folder. Because a run changes its folder and so its key, a repeat request needs another folder
 * freshly filled by makeGame.
 */
#include "tests/tools/StartSlotCache.h"

#include <filesystem>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using testsupport::readWholeFile;
using testsupport::writeWholeFile;

// A game folder and a program file; make stands for the program: it counts its runs, writes a
// slot and start.dat, removes old.txt and prints a line naming its request.
class StartSlotCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        writeWholeFile(program_.file("make-start-slot"), "program");
        makeGame(game_);
    }

    static void makeGame(const testsupport::TempDir& game)
    {
        fs::create_directories(game.file("static"));
        // Stays empty: only regular files enter the key, so this folder adds nothing to it.
        fs::create_directories(game.file("savegame"));
        writeWholeFile(game.file("static/world.dat"), "world");
        writeWholeFile(game.file("old.txt"), "old");
    }

    int run(const testsupport::StartSlotRequest& request, std::string& output, int exitCode = 0)
    {
        return testsupport::startSlotOnce(request, program_.file("make-start-slot"), cache_.path(),
                                          [&](std::string& printed) {
                                              // The count goes into the save's text, so a replayed
                                              // save still reads "slot 1" where a second run would
                                              // write "slot 2".
                                              ++runs_;
                                              const std::string slot = std::to_string(request.slot);
                                              writeWholeFile(request.folder + "/savegame/q7game" + slot + ".sav",
                                                             "slot " + std::to_string(runs_));
                                              writeWholeFile(request.folder + "/savegame/start.dat", slot);
                                              fs::remove(request.folder + "/old.txt");
                                              printed = "slot " + slot + " on map " + std::to_string(request.map);
                                              return exitCode;
                                          },
                                          output);
    }

    // Each test gets its own fixture, so the cache and the count are shared by the runs of one
    // test only.
    testsupport::TempDir program_, cache_, game_;
    int runs_ = 0;
};

TEST_F(StartSlotCacheTest, TheSameRequestOnTheSameFilesReplaysTheRunIntoAnotherFolder)
{
    std::string output;
    ASSERT_EQ(run({game_.path(), 3, 14, 4600}, output), 0);
    ASSERT_EQ(runs_, 1);

    testsupport::TempDir other;
    makeGame(other);
    std::string replayed;
    ASSERT_EQ(run({other.path(), 3, 14, 4600}, replayed), 0);
    EXPECT_EQ(runs_, 1) << "the program ran again";
    EXPECT_EQ(replayed, output);
    EXPECT_EQ(readWholeFile(other.file("savegame/q7game3.sav")), "slot 1");
    EXPECT_EQ(readWholeFile(other.file("savegame/start.dat")), "3");
    EXPECT_FALSE(fs::exists(other.file("old.txt"))) << "a file the run removed is removed";
    EXPECT_EQ(readWholeFile(other.file("static/world.dat")), "world");
}

// What makes another key: each case changes one thing after a kept run, and the program runs again.
TEST_F(StartSlotCacheTest, AnotherRequestFolderOrProgramRunsTheProgramAgain)
{
    // "World" is as long as "world", so in that case the size stays equal and only the content
    // hash changes the key.
    const struct {
        const char* what;
        std::function<void(const testsupport::TempDir& game, testsupport::StartSlotRequest& request)> change;
    } cases[] = {
        {"another slot", [](const auto&, auto& request) { request.slot = 4; }},
        {"another map", [](const auto&, auto& request) { request.map = 2; }},
        {"another tag", [](const auto&, auto& request) { request.tag = 4612; }},
        {"a file of other contents",
         [](const auto& game, auto&) { writeWholeFile(game.file("static/world.dat"), "World"); }},
        {"a further file", [](const auto& game, auto&) { writeWholeFile(game.file("options.ini"), "[Game]"); }},
        {"a file fewer", [](const auto& game, auto&) { fs::remove(game.file("static/world.dat")); }},
        {"a rebuilt program",
         [this](const auto&, auto&) {
             const fs::path program = program_.file("make-start-slot");
             // Contents and size stay the same; the later time alone gives another stamp, and with
             // it another folder under the cache root.
             fs::last_write_time(program, fs::last_write_time(program) + std::chrono::seconds(1));
         }},
    };
    for (const auto& c : cases) {
        testsupport::TempDir first, second;
        makeGame(first);
        makeGame(second);
        std::string output;
        // Runs the program in the first case only; later cases replay that entry, since the
        // folder's path is not in the key. The count is therefore read after this call.
        ASSERT_EQ(run({first.path(), 3, 14, 4600}, output), 0) << c.what;
        const int runs = runs_;
        testsupport::StartSlotRequest request{second.path(), 3, 14, 4600};
        c.change(second, request);
        ASSERT_EQ(run(request, output), 0) << c.what;
        EXPECT_EQ(runs_, runs + 1) << c.what;
        EXPECT_EQ(output, "slot " + std::to_string(request.slot) + " on map " + std::to_string(request.map)) << c.what;
    }
    // Only the entries of the program as it is now are kept.
    int stamps = 0;
    // The top level holds one folder per program stamp; keeping the rebuilt program's run removed
    // the earlier one with all its entries.
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(cache_.path()))
        ++stamps;
    EXPECT_EQ(stamps, 1);
}

TEST_F(StartSlotCacheTest, AFailedRunIsNotKept)
{
    std::string output;
    EXPECT_EQ(run({game_.path(), 3, 14, 4600}, output, 1), 1);
    // The failed run still wrote its files into game_, so a repeat there would have another key
    // and run again even if failures were kept.
    testsupport::TempDir other;
    makeGame(other);
    EXPECT_EQ(run({other.path(), 3, 14, 4600}, output, 1), 1);
    EXPECT_EQ(runs_, 2);
}

} // namespace
