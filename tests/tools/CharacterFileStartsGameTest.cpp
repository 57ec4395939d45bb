// Each sample character file starts a game whose data the game takes as it is: started from the
// player's options with Start naming the file, q7 reports nothing about the data on its way to the
// first picture.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The character files the README lists.
const char* const characterFiles[] = {
    "sample-fight.ini",     "sample-pond.ini",    "sample-thornwick.ini", "sample-millbrook.ini",
    "sample-tavern.ini",    "sample-jail.ini",    "sample-capital.ini",   "sample-castle.ini",
    "sample-ravuvor.ini",   "sample-rid.ini",     "sample-hollow.ini",
};

// The player's options.ini with Start naming the file.
std::string optionsStartingFrom(const std::string& file)
{
    const std::filesystem::path options = std::filesystem::path(SAMPLE_WORLD_SOURCE).parent_path() / "options.ini";
    std::string text = testsupport::readWholeFile(options.string());
    return std::regex_replace(text, std::regex("(^|\n)Start=[^\r\n]*"), "$1Start=" + file);
}

// Lines of the log in which the game finds fault with what its data files hold: an NPC record that
// names what the NPC lacks, a picture or model the art lacks, a map whose items cannot be read.
std::string dataReports(const std::string& log)
{
    static const std::regex report("^(NPC \\d+: .*|NPC data block: .*|Texture \\d+ .*|Appearance \\d+.*|"
                                   "Map \\d+ loaded; .*|.* is missing.*|.* cannot be (read|used).*)$");
    std::istringstream lines(log);
    std::string line, found;
    while (std::getline(lines, line))
        if (std::regex_match(line, report))
            found += line + "\n";
    return found;
}

class CharacterFileStart : public testing::TestWithParam<const char*> {};

TEST_P(CharacterFileStart, ReportsNothingAboutTheData)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    ASSERT_TRUE(std::filesystem::is_regular_file(game.file(GetParam()))) << GetParam() << " is not staged";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, optionsStartingFrom(GetParam()).c_str(), "0 screenshot\n0 quit\n", log),
              0)
        << log;
    ASSERT_NE(log.find("Screenshot q7-0.tga:"), std::string::npos) << log;
    EXPECT_EQ(dataReports(log), "") << log;
}

INSTANTIATE_TEST_SUITE_P(SampleFiles, CharacterFileStart, testing::ValuesIn(characterFiles),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             name = name.substr(7, name.size() - 11);
                             name[0] = static_cast<char>(name[0] - 'a' + 'A');
                             return name;
                         });

// The table holds every character file the game folder is given.
TEST(CharacterFileTable, EveryStagedCharacterFileIsStarted)
{
    const std::set<std::string> listed(std::begin(characterFiles), std::end(characterFiles));
    for (const auto& entry : std::filesystem::directory_iterator(STAGED_GAME)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with("sample-") && name.ends_with(".ini")) {
            EXPECT_TRUE(listed.contains(name)) << name;
        }
    }
}

} // namespace
