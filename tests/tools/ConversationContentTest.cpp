// The sample world's conversation content, read from its sources: the talking objects and the
// people the conversations name stand near the start of map 14 with what their scripts read (the
// talking-object property, the gate variants, the trigger scripts of triggers 2 and 3, area 42),
// and their lines are texts, a few of them voiced.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "npc/NPCRecord.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

namespace {

constexpr int TalkingObjectProperty = 89;
constexpr int SetFlagCommand = 13;

bool nearTheStart(int x, int y)
{
    return x >= 4300 && x <= 5500 && y >= 11500 && y <= 12800;
}

class ConversationContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        for (const SampleWorld::Map& m : world.maps)
            map = m.number == 14 ? &m : map;
        ASSERT_NE(map, nullptr);
    }
    // The base type of an item type, the type itself when it has none.
    int baseOf(int type) const
    {
        const SampleWorld::ItemType* record = world.findType(type);
        return record && record->baseType >= 0 ? record->baseType : type;
    }
    const SampleWorld::TriggerScript* script(int id) const
    {
        for (const SampleWorld::TriggerScript& s : world.triggerScripts)
            if (s.id == id)
                return &s;
        return nullptr;
    }

    SampleWorld world;
    const SampleWorld::Map* map = nullptr;
};

TEST_F(ConversationContent, TalkingObjectsStandNearTheStartWithTheirTriggersAndVariants)
{
    // Object kind, and whether its item runs triggers 2 and 3.
    const std::map<int, bool> kinds = {{60, true},  {59, true},  {51, true},  {68, true},
                                       {313, true}, {124, false}, {238, true}};
    std::set<int> found;
    std::set<int> gateVariants;
    for (const SampleWorld::PlacedItem& item : map->items) {
        const auto kind = kinds.find(baseOf(item.type));
        if (item.type < SampleNpcs::firstItemType || kind == kinds.end())
            continue;
        found.insert(kind->first);
        EXPECT_TRUE(nearTheStart(item.x, item.y)) << item.type;
        const auto property = std::find(item.properties.begin(), item.properties.end(),
                                        std::pair<int, std::int32_t>(TalkingObjectProperty, 1));
        EXPECT_NE(property, item.properties.end()) << item.type << " talks as an object";
        if (kind->first == 238)
            gateVariants.insert(static_cast<int>(item.flags >> 14 & 15));
        if (!kind->second)
            continue;
        EXPECT_NE(item.tag, 0) << item.type << ": an item without a tag runs no trigger";
        for (int trigger : {2, 3}) {
            const SampleWorld::TriggerScript* run = script(item.triggers[std::size_t(trigger)]);
            ASSERT_NE(run, nullptr) << item.type << " trigger " << trigger;
            ASSERT_EQ(run->commands.size(), 1u);
            EXPECT_EQ(run->commands[0][0], SetFlagCommand) << "a marker flag shows the script ran";
        }
    }
    EXPECT_EQ(found.size(), kinds.size());
    EXPECT_EQ(gateVariants, (std::set<int>{0, 2, 5})) << "a password, the mantra of honor, the found things";
}

TEST_F(ConversationContent, PeopleTheConversationsNameHaveRecordsAndTheKindsTwoMembers)
{
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    for (int number : {215, 60, 59, 51, 68, 313, 124, 238, 148, 79}) {
        ASSERT_TRUE(records.count(number)) << number;
        EXPECT_TRUE(nearTheStart(records[number]->x, records[number]->y)) << number;
    }
    // The twelve generic kinds: a shared record each and two members standing on dry ground.
    for (int kind : {303, 85, 277, 318, 302, 74, 78, 254, 253, 332, 66, 69}) {
        ASSERT_TRUE(records.count(kind)) << kind;
        EXPECT_TRUE(records[kind]->flags & NPCFlag::Template) << kind;
        int members = 0;
        for (const SampleWorld::PlacedItem& item : map->items) {
            if (item.type != kind)
                continue;
            ++members;
            EXPECT_TRUE(nearTheStart(item.x, item.y)) << kind;
            EXPECT_GT(item.z, map->waterHeight) << "a member of kind " << kind << " stands in the water";
        }
        EXPECT_EQ(members, 2) << "kind " << kind;
    }
    // The town guard's area holds the start of the village's talks.
    const auto area = std::find_if(world.areas.begin(), world.areas.end(),
                                   [](const SampleWorld::Area& a) { return a.number == 42; });
    ASSERT_NE(area, world.areas.end());
    EXPECT_EQ(area->map, 14);
    const SampleNpcs::Npc& vudizor = *records.at(148);
    EXPECT_TRUE(std::any_of(area->boxes.begin(), area->boxes.end(), [&](const SampleWorld::AreaBox& box) {
        return vudizor.x >= box.x0 && vudizor.x <= box.x1 && vudizor.y >= box.y0 && vudizor.y <= box.y1;
    }));
    EXPECT_NE(world.findType(5496), nullptr) << "the Crook of Humility";
    EXPECT_NE(world.findType(908), nullptr) << "gold";
}

// The people of Millbrook the scripts name stand west of the start on dry ground, Wilma inside the
// brigands' camp (area 20) and the others outside it.
TEST_F(ConversationContent, MillbrookPeopleStandWestOfTheStartAndWilmaInTheCamp)
{
    const auto camp = std::find_if(world.areas.begin(), world.areas.end(),
                                   [](const SampleWorld::Area& a) { return a.number == 20; });
    ASSERT_NE(camp, world.areas.end());
    EXPECT_EQ(camp->map, 14);
    const auto inCamp = [&](const SampleNpcs::Npc& npc) {
        return std::any_of(camp->boxes.begin(), camp->boxes.end(), [&](const SampleWorld::AreaBox& box) {
            return npc.x >= box.x0 && npc.x <= box.x1 && npc.y >= box.y0 && npc.y <= box.y1;
        });
    };
    std::set<int> found;
    for (const SampleNpcs::Npc& npc : world.npcs) {
        if (npc.number != 27 && npc.number != 84 && npc.number != 109 && npc.number != 174 && npc.number != 246 &&
            npc.number != 269)
            continue;
        found.insert(npc.number);
        EXPECT_EQ(npc.map, 14) << npc.name;
        EXPECT_TRUE(npc.x >= 3000 && npc.x <= 4200 && npc.y >= 9000 && npc.y <= 11500) << npc.name;
        EXPECT_GT(npc.z, map->waterHeight) << npc.name << " stands in the water";
        EXPECT_EQ(inCamp(npc), npc.number == 109) << npc.name;
    }
    EXPECT_EQ(found, (std::set<int>{27, 84, 109, 174, 246, 269})) << "the mayor, Joe, Wilma, Bella, Hayley, Ugh";
}

// Thornwick's bowyer and grocer stand together west of the village; the bowyer carries gold, so
// the training's fee goes onto his stack instead of vanishing.
TEST_F(ConversationContent, VuvedorCarriesGoldBesideJames)
{
    std::map<int, const SampleNpcs::Npc*> records;
    for (const SampleNpcs::Npc& npc : world.npcs)
        records[npc.number] = &npc;
    ASSERT_TRUE(records.count(231) && records.count(228));
    const SampleNpcs::Npc& vuvedor = *records[231];
    EXPECT_TRUE(std::any_of(vuvedor.carried.begin(), vuvedor.carried.end(),
                            [](const SampleNpcs::Carried& item) { return item.type == 908; }));
    EXPECT_EQ(records[228]->map, vuvedor.map);
    EXPECT_LT(std::hypot(records[228]->x - vuvedor.x, records[228]->y - vuvedor.y), 600.0);
}

TEST_F(ConversationContent, LinesAreTextsKeyedBySpeakerAndAFewAreVoiced)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    std::set<std::string> speakers;
    for (const SampleTexts::Text& text : texts.texts)
        if (const auto colon = text.key.find(" : "); colon != std::string::npos)
            speakers.insert(text.key.substr(0, colon));
    for (const char* name : {"Peasant Woman", "Girl", "Vudizor", "Avatar", "UI", "Shrine of Humility",
                             "Circle Stones", "Gate Questioner", "Peasant Man", "Boy", "Town Guard",
                             "Gaol Guard", "Miner", "Cult Member", "Scaleguard"})
        EXPECT_TRUE(speakers.count(name)) << name;
    // A line's key names its speaker's record, as the game makes the key from the record's name.
    std::set<std::string> names = {"Avatar", "UI"};
    for (const SampleNpcs::Npc& npc : world.npcs)
        names.insert(npc.name);
    for (const std::string& speaker : speakers)
        EXPECT_TRUE(names.count(speaker)) << speaker << " is no record's name";

    // A speech sample is the voice of the text entry of its number (translation n is entry n - 1).
    std::ifstream in(SAMPLE_SOUNDS_SOURCE);
    const jsonsource::Json sounds = jsonsource::Json::parse(in);
    int voicedLines = 0;
    for (const jsonsource::Json& sample : sounds.at("speech")) {
        const int number = sample.at("number").get<int>();
        ASSERT_GE(number, 1);
        ASSERT_LE(number, static_cast<int>(texts.texts.size())) << "speech " << number << " voices no text";
        voicedLines += texts.texts[std::size_t(number - 1)].key.find(" : ") != std::string::npos ? 1 : 0;
    }
    EXPECT_GE(voicedLines, 3);
}

// Runs the staged game with the script (and a savegame folder for the diary); the log, or a
// failure when the game did not end well.
::testing::AssertionResult runTalkScript(testsupport::TempDir& game, const std::string& script, std::string& log)
{
    std::string error;
    if (!testsupport::copyStagedGame(game.path(), error))
        return ::testing::AssertionFailure() << error;
    std::filesystem::create_directories(game.file("savegame"));
    if (testsupport::runStagedQ7(game, nullptr, script, log) != 0)
        return ::testing::AssertionFailure() << log;
    if (log.find("Q7_SCRIPT") != std::string::npos)
        return ::testing::AssertionFailure() << "the script was refused:\n" << log;
    return ::testing::AssertionSuccess();
}

// The text of the first line shown in the log, empty when none was.
std::string firstSpeech(const std::string& log)
{
    const std::size_t speech = log.find("speech: ");
    return speech == std::string::npos ? "" : log.substr(speech + 8, log.find('\n', speech) - speech - 8);
}

// In the game, `use` finds a person of the peasant woman's kind (a runtime copy of record 303): her
// dialogue runs its step and her remark shows over her.
TEST(ConversationSampleGame, APeasantWomanRemarks)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 303\n0 wait speech closed\n0 quit\n", log));
    EXPECT_NE(log.find("talk: GenericPeasantFemaleConversationProcess state 1"), std::string::npos) << log;
    const std::string remark = firstSpeech(log);
    EXPECT_TRUE(remark == "What a lovely day it is." || remark == "Hello. Dreadful weather, is it not?" ||
                remark == "I am far too busy to chat.")
        << remark;
}

// A town guard of the sample stands in the village (area 42) and the avatar has not met the ruler
// yet: the guard's talk sends the avatar to him.
TEST(ConversationSampleGame, ATownGuardSendsTheAvatarToTheRuler)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 302\n0 wait speech: \n0 quit\n", log));
    EXPECT_NE(log.find("talk: GenericGuardConversationProcess state 1"), std::string::npos) << log;
    EXPECT_EQ(firstSpeech(log), "Lord Harrowmere is waiting for you, Avatar. Hurry!") << log;
}

// Quitting while the remark still shows ends the talk with the game: the talk's camera does not
// start again (and bind the world to a map that is being freed) on the way out.
TEST(ConversationSampleGame, QuittingWhileARemarkShowsEndsCleanly)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 303\n0 wait speech: \n0 quit\n", log));
    EXPECT_NE(log.find("speech: "), std::string::npos) << log;
}

// A shrine of the sample world is an object based on the shrine's record: its talk runs.
TEST(ConversationSampleGame, AShrineSpeaksThroughItsObject)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game, "0 use 6460\n0 wait talk: ShrineHumility\n0 quit\n", log));
    EXPECT_NE(log.find("talk: ShrineHumilityConversationProcess state 1"), std::string::npos) << log;
}

// The script waits for the line with this start to show, then hands it on with Enter (an unvoiced
// line would otherwise stay its ten seconds).
std::string skipLine(const std::string& start)
{
    return "0 wait speech: " + start + "\n0 WM_KEYDOWN 0x0D 0x001C0001\n0 WM_KEYUP 0x0D 0xC01C0001\n";
}

// Vudizor's first talk offers its choices last-added first: the whirlpools on top (choose 1), then
// the glyph, the sigil and the mantra (choose 3 from the whirlpools' box); the mantra's journal
// entry reaches the diary; the goodbye (last shown) ends the talk.
TEST(ConversationSampleGame, VudizorsChoicesAndTheJournal)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 148\n" + skipLine("Welcome") + skipLine("I keep") + "0 choose 1\n" +
                                  skipLine("The whirlpools") + skipLine("Only the currents") + "0 choose 3\n" +
                                  skipLine("The mantra of humility") + "0 choose 5\n" + skipLine("Goodbye") +
                                  "0 wait speech closed\n0 quit\n",
                              log));
    EXPECT_NE(log.find("talk: VudizorConversationProcess state 18"), std::string::npos) << log;
    std::size_t at = 0;
    for (const char* line : {"talk: VudizorConversationProcess state 16", "talk: VudizorConversationProcess state 26",
                             "speech: The whirlpools", "talk: VudizorConversationProcess state 4"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt"))
                  .find("Vudizor told me the mantra of humility: tor."),
              std::string::npos);
}

// The humility shrine asks for its mantra: the letters typed into its text entry and Enter answer
// it; a shrine not yet cleansed calls for aid, and after its third line its trigger 3 sets the story
// flag 491.
TEST(ConversationSampleGame, TheShrinesMantraTypedCallsForAidAndRunsItsTrigger)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 6460\n0 wait text entry: Speak the mantra of humility.\n" +
                                  testsupport::typedLine("tor") + "0 wait text entry closed\n" +
                                  skipLine("I am corrupted") + skipLine("Bring me") + skipLine("Then shall") +
                                  "0 wait flag: 491 0 -> 1\n0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: ShrineHumilityConversationProcess state 22", "text entry: ",
                             "talk: ShrineHumilityConversationProcess state 18",
                             "talk: ShrineHumilityConversationProcess state 20", "flag: 491 0 -> 1"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// Bella stands west of the start in the sample world: `choose 1` picks the valve question of her
// first talk (state 7), whose journal entry reaches the diary; the goodbye (the second option then)
// ends the talk.
TEST(ConversationSampleGame, BellasValveQuestionAndTheJournal)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 174\n" + skipLine("The windmill") + "0 choose 1\n" + skipLine("The cart driver") +
                                  skipLine("The troll") + "0 choose 2\n" +
                                  "0 wait talk: BellaConversationProcess state 10\n0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: BellaConversationProcess state 5", "talk: BellaConversationProcess state 7",
                             "speech: The cart driver", "talk: BellaConversationProcess state 10"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("Millbrook has no fresh water"),
              std::string::npos);
}

// Peg Leg Joe talks with the mayor's record present: his middle option (of three) asks after the
// mayor's daughter, whose journal entry reaches the diary.
TEST(ConversationSampleGame, PegLegJoeTellsWhereTheMayorsDaughterIsHeld)
{
    testsupport::TempDir game;
    std::string log;
    ASSERT_TRUE(runTalkScript(game,
                              "0 use 84\n" + skipLine("Well met, stranger") + "0 choose 2\n" + skipLine("Goblins hold her") +
                                  skipLine("I would help you") + "0 quit\n",
                              log));
    std::size_t at = 0;
    for (const char* line : {"talk: PegLegJoeConversationProcess state 13", "talk: PegLegJoeConversationProcess state 14"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
    EXPECT_NE(testsupport::readWholeFile(game.file("savegame/diary.txt")).find("held by goblins"), std::string::npos);
}

// The opening: using the seer's post starts her talk at her welcome; answering every choice with
// the first option shown (key 1) prepares, readies and answers the seven questions, so Humility
// wins the reading, flag 480 becomes 7 and creation is done (flag 69).
TEST(ConversationSampleGame, TheSeersReadingChoosesHumilityWithTheFirstAnswers)
{
    testsupport::TempDir game;
    std::string log;
    std::string script = "0 use 2641\n";
    for (const char* line : {"Greetings, Avatar", "Thy greatest", "It is the final", "If thou takest", "thou shalt never",
                             "Art thou prepared"})
        script += skipLine(line);
    script += "0 choose 1\n";
    for (const char* line : {"Thou hast long", "Eight journeys", "This time", "Thy future", "Hast thou mastered"})
        script += skipLine(line);
    script += "0 choose 1\n";
    for (const char* line : {"Then let the reading", "I shall ask", "Thine answers"})
        script += skipLine(line);
    script += "0 choose 1\n0 wait talk: GypsyConversationProcess state 11\n0 screenshot\n";
    for (int question = 1; question < 7; ++question)
        script += "0 choose 1\n";
    for (const char* line : {"Humility guides", "A chest of supplies", "Good luck", "Seek out Lord", "Go now"})
        script += skipLine(line);
    script += "0 wait speech closed\n0 quit\n";
    ASSERT_TRUE(runTalkScript(game, script, log));
    EXPECT_NE(log.find("talk: GypsyConversationProcess state 101"), std::string::npos) << log;
    EXPECT_NE(log.find("flag: 480 0 -> 7"), std::string::npos) << log;
    EXPECT_NE(log.find("flag: 69 0 -> 1"), std::string::npos) << log;
    EXPECT_TRUE(std::filesystem::exists(game.file("q7-1.tga")) || std::filesystem::exists(game.file("q7-0.tga")));
}

} // namespace
