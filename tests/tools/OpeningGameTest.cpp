// The opening's scripted talks in q7 on the sample world: started among its people north of the
// start, the stone, the Sentinel's palm, the items bound to talks (bells, mirrors, levers, banners,
// graves) and Duzaruz's call start their talks, which set their flags and fire their triggers.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleWorld.h"

namespace {

using testsupport::skipLine;

// Runs the script in q7 started among the opening's people north of the start (by default at
// (5800, 7250), on the ground), the sample texts written; false with the log when q7 fails or
// refuses the script.
::testing::AssertionResult runOpeningScript(testsupport::TempDir& game, const std::string& script, std::string& log,
                                            int x = 5800, int y = 7250)
{
    SampleWorld world;
    std::string error;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error) || !testsupport::copyStagedGameWithTexts(game, error))
        return ::testing::AssertionFailure() << error;
    const SampleWorld::Map* map = world.findMap(14);
    const int z = map->heightAt(x / 128.0, y / 128.0) + 2;
    testsupport::writeStartHere(game, 14, x, y, z, 1200);
    if (testsupport::runStagedQ7(game, testsupport::startHereOptions, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// The value the opening's marker list gives the script.
int openingMarker(int script)
{
    std::string text, error;
    if (!jsonsource::readSource(OPENING_MARKERS_SOURCE, text, error))
        return -1;
    const jsonsource::Json list = jsonsource::Json::parse(text);
    for (const jsonsource::Json& marker : list.at("markers"))
        if (marker.at("script").get<int>() == script)
            return marker.at("value").get<int>();
    return -1;
}

// Using the stone of spirituality before any of Duzaruz's talks was heard: his voice's dispatcher
// catches up on all three, setting their flags.
TEST(ConversationSampleGame, TheStoneLetsDuzaruzsVoiceCatchUpOnHisTalks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOpeningScript(game, "0 use 2652\n0 wait flag: 260 0 -> 1\n0 quit\n", log));
    std::size_t at = 0;
    for (const char* line : {"talk: DuzaruzVoiceConversationProcess state 104",
                             "talk: DuzaruzVoiceConversationProcess state 9", "flag: 258 0 -> 1", "flag: 259 0 -> 1",
                             "flag: 260 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// Standing in the palm of the Sentinel's statue (its use) lets him bless the avatar: flag 479, then
// the mantra's journal entry guarded by flag 377.
TEST(ConversationSampleGame, TheSentinelsPalmBringsHisBlessing)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOpeningScript(game, "0 use 2655\n0 wait flag: 377 0 -> 1\n0 quit\n", log, 6700, 7450));
    std::size_t at = 0;
    for (const char* line : {"talk: SentinelConversationProcess state 100", "flag: 479 0 -> 1", "flag: 377 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// Items bound to scripted talks start them in the game: a counsel bell gives the counsellor's wake-up
// speech, which marks it given (flag 213), another his reproach and a taunt; each of the Usurper's
// mirrors plays its scene, ending in his attack or his lesson; Eve's banner her challenge, ending in
// her attack; the two cell levers Leiro's cries, left unanswered; Agmar's banner his approach line;
// the grave mound nearest gives the restless spirit's thanks.
struct BoundItem {
    const char* name;
    int holder, x, y;
    std::string answers;            // after the use
    std::vector<std::string> lines; // in log order, the last one waited for
};

void PrintTo(const BoundItem& item, std::ostream* out)
{
    *out << item.name;
}

class BoundItemGame : public ::testing::TestWithParam<BoundItem> { };

// Hands on the next lines shown, whatever they say.
std::string handOn(int lines)
{
    std::string script;
    for (int i = 0; i < lines; ++i)
        script += skipLine("");
    return script;
}

TEST_P(BoundItemGame, TheItemStartsItsScriptedTalk)
{
    const BoundItem& c = GetParam();
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOpeningScript(
        game, "0 use " + std::to_string(c.holder) + "\n" + c.answers + "0 seen " + c.lines.back() + "\n0 quit\n", log,
        c.x, c.y));
    EXPECT_TRUE(testsupport::loggedInOrder(log, c.lines));
}

INSTANTIATE_TEST_SUITE_P(
    ConversationSampleGame, BoundItemGame,
    ::testing::Values(
        BoundItem{"CounselBell", 2664, 5150, 8450, handOn(5),
                  {"talk: RuvuzoriConversationProcess state 99", "speech: Wake up, Avatar!",
                   "speech: For my next counsel", "flag: 213 0 -> 1"}},
        BoundItem{"ReproachBell", 6922, 5550, 8250, handOn(2),
                  {"talk: RuvuzoriConversationProcess state 193", "speech: ", "speech: ",
                   "talk: RuvuzoriConversationProcess ended"}},
        BoundItem{"MirrorOfTheColumns", 2665, 6050, 6950, "",
                  {"talk: UsurperConversationProcess state 108", "talk: UsurperConversationProcess state 4"}},
        BoundItem{"MirrorOfTheOneLand", 2665, 6350, 6950, "",
                  {"talk: UsurperConversationProcess state 118", "talk: UsurperConversationProcess state 4"}},
        BoundItem{"MirrorOfTheMoons", 2665, 6050, 7250, "",
                  {"talk: UsurperConversationProcess state 109", "talk: UsurperConversationProcess state 4"}},
        BoundItem{"MirrorOfTheLesson", 2665, 6350, 7250, "",
                  {"talk: UsurperConversationProcess state 116", "talk: UsurperConversationProcess state 5"}},
        BoundItem{"EvesBanner", 2668, 6650, 6550, "",
                  {"talk: EveConversationProcess state 2", "talk: EveConversationProcess state 4"}},
        BoundItem{"LeirosLever", 2667, 6300, 6550, testsupport::chooseWhenShown({3}),
                  {"talk: LeiroConversationProcess state 100", "talk: LeiroConversationProcess state 6"}},
        BoundItem{"LeirosSecondLever", 2667, 6100, 6550, testsupport::chooseWhenShown({3}),
                  {"talk: LeiroConversationProcess state 101", "talk: LeiroConversationProcess state 5"}},
        BoundItem{"AgmarsBanner", 2668, 6950, 6550, "",
                  {"talk: AgmarConversationProcess state 2", "speech: Dureviriri is back"}},
        BoundItem{"GraveMound", 2669, 6950, 7500, "", {"talk: RestlessSpiritConversationProcess state 104"}}),
    [](const ::testing::TestParamInfo<BoundItem>& info) { return std::string(info.param.name); });

// The counsellor's bell by the door: each use names the first of the tool belt, the backpack (which
// comes with the first item given), the compass and the journal still missing; with all four the
// check marks them gathered (flag 214) and the talk ends.
TEST(ConversationSampleGame, TheDoorBellNamesWhatIsMissingUntilAllIsGathered)
{
    const std::string ruvuzoriEnded = "0 wait talk: RuvuzoriConversationProcess ended\n";
    std::string script;
    for (const auto& [given, line] : std::vector<std::pair<std::string, std::string>>{{"", "Thy tool belt is upstairs"},
                                                                                      {"0 give 5300\n", "Thy compass lies"},
                                                                                      {"0 give 5299\n", "Thy journal is"}})
        script += given + "0 use 6926\n" + skipLine(line) + ruvuzoriEnded;
    script += "0 give 946\n0 use 6926\n" + ruvuzoriEnded + "0 seen flag: 214 0 -> 1\n0 quit\n";
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runOpeningScript(game, script, log, 5400, 8650));
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, {"talk: RuvuzoriConversationProcess state 153", "speech: Thy tool belt is upstairs in the hallway.",
              "speech: Thy compass lies near the fireplace.", "speech: Thy journal is in the living room.",
              "flag: 214 0 -> 1"}));
    EXPECT_EQ(log.find("speech: Thy backpack"), std::string::npos) << log;
    const std::size_t gathered = log.find("flag: 214 0 -> 1");
    EXPECT_EQ(log.find("speech: ", gathered), std::string::npos) << "a line after all was gathered\n" << log;
}

// Duzaruz, back and knowing of the Usurper, is asked how to defeat the ruler's ritual: his state 11
// calls Zirezuv's spirit to the ritual spot; the avatar's pride fails the talk, so Zirezuv's flag
// 489 and his trigger 1 (its marker) are set, and the ritual then sets flag 359.
TEST(ConversationSampleGame, DuzaruzCallsZirezuvWhoLeavesTheProudAvatarUnhelped)
{
    testsupport::TempDir game;
    std::string log;
    std::string script = "0 flag 256 1\n0 flag 257 1\n0 use 6\n" + skipLine("I am glad") + skipLine("The ruler has left") +
                         "0 choose 2\n" + skipLine("The ruler sealed") + skipLine("I know one way") + "0 choose 3\n" +
                         skipLine("The ritual sealed") + skipLine("A creature born") + skipLine("That means a great") +
                         skipLine("They may do as") + skipLine("Who has called me") + "0 choose 1\n" +
                         skipLine("The Avatar! Thou art") + skipLine("Hast thou lost") + "0 choose 2\n";
    for (const char* line : {"Please, Avatar", "Do not worry", "Now, spirit", "What a fool", "That is something"})
        script += skipLine(line);
    script += "0 seen flag: 359 0 -> 1\n0 quit\n";
    // Duzaruz stands east of the start, by the ritual spot his call uses.
    ASSERT_TRUE(runOpeningScript(game, script, log, 8800, 11000));
    const int marker = openingMarker(193);
    ASSERT_GT(marker, 0);
    std::size_t at = 0;
    for (const std::string& line : {std::string("talk: DuzaruzConversationProcess state 11"), std::string("flag: 342 0 -> 1"),
                                   std::string("talk: ZirezuvConversationProcess state 1"),
                                   std::string("talk: ZirezuvConversationProcess state 17"), std::string("flag: 489 0 -> 1"),
                                   "flag: 509 0 -> " + std::to_string(marker), std::string("flag: 359 0 -> 1")}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

} // namespace
