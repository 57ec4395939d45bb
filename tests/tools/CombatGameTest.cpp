// The born-hostile creature near the start of the sample world: it targets the avatar, the combat
// music starts, and with the weapon drawn the "t" key locks it with the marker over it.

#include "core/FlexFile.h"
#include "npc/NPCRecord.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <strings.h>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// Records are compared with this map number, so a born-hostile creature placed on another map does
// not count.
constexpr int StartMap = 14;

// The entry of folder named name in any case, or an empty path.
std::filesystem::path findIgnoringCase(const std::filesystem::path& folder, const std::string& name)
{
    // With the error code a folder that cannot be opened gives an end iterator instead of an
    // exception, so the loop is passed over and the empty path is returned.
    std::error_code failure;
    for (const auto& entry : std::filesystem::directory_iterator(folder, failure))
        if (strcasecmp(entry.path().filename().c_str(), name.c_str()) == 0)
            return entry.path();
    return {};
}

// The NPC numbers of the born-hostile creatures that npc.flx places on the start map.
std::vector<int> bornHostileCreatures(const std::string& archivePath)
{
    std::vector<int> found;
    if (!std::filesystem::is_regular_file(archivePath))
        return found;
    FlexFile archive(archivePath.c_str(), win::GENERIC_READ, 0, 1);
    if (!archive.isOpen())
        return found;
    // The buffer has room for the whole table of stored records, which entry 0 holds back to back
    // with the NPC number as index.
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(NPCRecord::storedCount) * NPCRecord::recordSize);
    const std::int32_t read = archive.readEntry(0, bytes.data(), static_cast<std::int32_t>(bytes.size()), 0);
    // Number 0 is the avatar, so the search starts at 1. The bound admits a record only if its
    // last byte was read: with two records' worth of bytes, record 1 is looked at and record 2 is
    // not.
    for (int npc = 1; (npc + 1) * NPCRecord::recordSize <= read; ++npc) {
        NPCRecord record;
        std::memcpy(static_cast<void*>(&record), bytes.data() + npc * NPCRecord::recordSize, NPCRecord::recordSize);
        if ((record.flags & NPCFlag::BornHostile) && record.creatureType != -1 && record.mapNumber == StartMap)
            found.push_back(npc);
    }
    return found;
}

TEST(CombatGame, TheCreatureTargetsTheAvatarAndTheLockKeyMarksIt)
{
    testsupport::TempDir runtime;
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    const std::filesystem::path runtimeFolder = findIgnoringCase(game.path(), "RUNTIME");
    // An empty path is handed on instead of searched, so a game without the folder or the archive
    // ends with no creatures and the test is skipped.
    const std::filesystem::path archive = runtimeFolder.empty() ? runtimeFolder : findIgnoringCase(runtimeFolder, "npc.flx");
    const std::vector<int> creatures = archive.empty() ? std::vector<int>{} : bornHostileCreatures(archive.string());
    if (creatures.empty())
        GTEST_SKIP() << "the sample world has no born-hostile creature on map 14 yet";

    // The key map: "f" draws the weapon (enter_combat), "t" locks (target_lock).
    SampleTexts texts;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::filesystem::create_directories(game.file("static"));
    ASSERT_TRUE(texts.write(game.path(), error)) << error;
    const std::string binary = game.file("q7");
    testsupport::placeProgram(Q7_BINARY, binary);
    // Each wait holds the script until the game logs that text, so the weapon is drawn before the
    // lock key goes down. The last number of a key line is the Windows key message's lParam:
    // 0x00210001 is scan code 0x21 shifted left by 16 with a repeat count of 1, and the key-up
    // adds the two top bits, giving 0xC0210001.
    testsupport::writeWholeFile(game.file("script.txt"),
                                "0 wait combat: music\n"
                                "0 WM_KEYDOWN 0x46 0x00210001\n"
                                "0 WM_KEYUP 0x46 0xC0210001\n"
                                "0 wait combat: avatar weapon drawn\n"
                                "0 WM_KEYDOWN 0x54 0x00140001\n"
                                "0 WM_KEYUP 0x54 0xC0140001\n"
                                "0 wait combat: marker over NPC\n"
                                "0 screenshot\n"
                                "0 quit\n");
    // The child process inherits these variables, so they must be set before it is started.
    setenv("Q7_TEST_INSTANCE_DIR", runtime.path().c_str(), 1);
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("Q7_HEADLESS", "1", 1);
    setenv("Q7_LOG", "1", 1);
    setenv("Q7_SCRIPT", game.file("script.txt").c_str(), 1);
    testsupport::ChildProcess q7(binary, game.file("stderr.txt"), game.path());
    // A program that did not start counts as -2, which fails the exit code check below.
    const int exitCode = q7.started() ? q7.waitForExit(600s) : -2;
    // The script and log switches are taken back so that later tests in this process do not pass
    // them on.
    unsetenv("Q7_SCRIPT");
    unsetenv("Q7_LOG");
    const std::string log = testsupport::readWholeFile(game.file("stderr.txt"));
    ASSERT_EQ(exitCode, 0) << log;
    EXPECT_EQ(testsupport::failedRoundTripLines(log), "");

    std::smatch match;
    ASSERT_TRUE(std::regex_search(log, match, std::regex("combat: NPC (\\d+) targets NPC 0\\n"))) << log;
    // Copied out because the next search overwrites the match.
    const std::string creature = match[1];
    EXPECT_NE(std::find(creatures.begin(), creatures.end(), std::stoi(creature)), creatures.end()) << log;
    ASSERT_TRUE(std::regex_search(log, match, std::regex("combat: music (\\d+)\\n"))) << log;
    EXPECT_GT(std::stoi(match[1]), 0) << log;
    // The closing newline keeps NPC 12 from being found in a line about NPC 123.
    EXPECT_NE(log.find("combat: lock NPC " + creature + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find("combat: marker over NPC " + creature + "\n"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::is_regular_file(game.file("q7-0.tga"))) << log;
    // The armed townsfolk keep what they hold: their stored bodies' slots name items they carry.
    EXPECT_EQ(log.find("names no item it carries"), std::string::npos) << log;
}

} // namespace
