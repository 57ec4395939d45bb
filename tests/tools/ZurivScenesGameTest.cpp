// Scene posts in the sample world (map 14): using one runs its trigger script, which starts a talk of
// Zuriv's story at the scene's entry (action 48). In q7 the player character, started beside a post, plays
// the scene.

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/TalkGame.h"
#include "tools/JsonSource.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace {

// The scene posts' types, one a post.
constexpr int FirstPost = 6780, LastPost = 6809, VoyagePost = 6920;

// Every post's script starts a talk at an entry; the talker stands close enough to be shown with the post,
// no two posts start the same talk at the same entry and each post has its own type.
TEST(ZurivScenesSource, EachScenePostStartsItsOwnEntryNearItsTalker)
{
    SampleWorld world;
    std::string error;
    ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
    const SampleWorld::Map* map = world.findMap(14);
    ASSERT_NE(map, nullptr);
    std::map<std::pair<int, int>, int> started;
    std::map<int, int> placed;
    for (const SampleWorld::PlacedItem& post : map->items) {
        if ((post.type < FirstPost || post.type > LastPost) && post.type != VoyagePost)
            continue;
        EXPECT_EQ(++placed[post.type], 1) << post.type;
        const int id = post.triggers[0];
        const auto script = std::find_if(world.triggerScripts.begin(), world.triggerScripts.end(),
                                         [id](const SampleWorld::TriggerScript& s) { return s.id == id; });
        ASSERT_NE(script, world.triggerScripts.end()) << id;
        ASSERT_EQ(script->commands.size(), 1u) << id;
        const std::array<int, 4>& talk = script->commands[0];
        EXPECT_EQ(talk[0], 48) << id;
        const auto npc = std::find_if(world.npcs.begin(), world.npcs.end(),
                                      [&](const SampleNpcs::Npc& n) { return n.number == talk[2]; });
        ASSERT_NE(npc, world.npcs.end()) << id;
        EXPECT_EQ(npc->map, 14) << id;
        EXPECT_LT(std::hypot(npc->x - post.x, npc->y - post.y), 2000.0) << id;
        EXPECT_TRUE(started.emplace(std::pair(talk[2], talk[3]), id).second) << id << " repeats a scene";
    }
    for (const auto& scene : std::vector<std::pair<int, int>>{
             {9, 102}, {9, 133}, {92, 100}, {114, 100}, {114, 101}, {111, 21}, {161, 108}, {161, 123}})
        EXPECT_EQ(started.count(scene), 1u) << scene.first << " entry " << scene.second;
}

struct Scene {
    const char* name;
    int post;                       // its type
    int x, y;                       // the start, beside it
    std::string script;             // after the use of the post
    std::vector<std::string> lines; // in the log, in this order
};

void PrintTo(const Scene& scene, std::ostream* out)
{
    *out << scene.name;
}

class ZurivScenesGame : public ::testing::TestWithParam<Scene> { };

TEST_P(ZurivScenesGame, ThePostStartsTheScene)
{
    const Scene& scene = GetParam();
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, scene.x, scene.y, 2600, 1200);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use " + std::to_string(scene.post) + "\n" + scene.script + "0 quit\n", log),
              0)
        << log;
    EXPECT_TRUE(testsupport::loggedInOrder(log, scene.lines));
}

const std::string zuriv = "talk: CorvinaConversationProcess state ";
const std::string dress = "talk: CorvinaDressConversationProcess state ";

INSTANTIATE_TEST_SUITE_P(
    Posts, ZurivScenesGame,
    ::testing::Values(
        // Back from Vorlasse after the Abyss, Zuriv's three lines, and the talk ends.
        Scene{"VorlasseEnd", 6786, 8900, 6150,
              "0 wait talk: CorvinaConversationProcess ended\n",
              {zuriv + "133", "speech: How did it go?", "speech: Let us sail back to Verevir.",
               "talk: CorvinaConversationProcess ended"}},
        // The creature in the cell mocks the player character; its trigger 1 turns it on him.
        Scene{"FalseZuriv", 6788, 7785, 7500,
              "0 wait flag: 510 0 -> 2\n",
              {"talk: CorvinaCourtConversationProcess state 100", "talk: CorvinaCourtConversationProcess state 4",
               "flag: 510 0 -> 2"}},
        // In her house Zuriv asks for his trust; with his life, the branding may begin.
        Scene{"BrandingAgreed", 6789, 7050, 7500,
              testsupport::chooseWhenShown({1}) + "0 wait flag: 201 0 -> 1\n",
              {dress + "100", dress + "4", dress + "6", "flag: 201 0 -> 1"}},
        // After the branding she sends him to the dock: the guild accepted him.
        Scene{"Branded", 6790, 7200, 7250, "0 wait flag: 338 0 -> 1\n", {dress + "101", "flag: 338 0 -> 1"}},
        // Dureviriri's bargain: the lenses handed over, he gloats and his trigger 2 runs.
        Scene{"BargainLensesGiven", 6794, 9000, 4200,
              testsupport::chooseWhenShown({3}) + "0 wait flag: 510 0 -> 7\n",
              {"talk: DureviririConversationProcess state 108", "talk: DureviririConversationProcess state 5",
               "talk: DureviririConversationProcess state 9", "flag: 510 0 -> 7"}},
        // Zuriv casts off at once: her trigger 1 sails the ship to the destination of flag 292 (Verevir).
        Scene{"VoyageAtOnce", VoyagePost, 8900, 5100, "0 wait flag: 510 1 -> 10\n",
              {zuriv + "102", "flag: 510 0 -> 1", "talk: CorvinaConversationProcess ended", "flag: 510 1 -> 10"}},
        // At Rerov his demonstration is his trigger 1.
        Scene{"RerovDemonstration", 6801, 9300, 4350,
              "0 wait flag: 510 0 -> 6\n",
              {"talk: DureviririConversationProcess state 123", "flag: 510 0 -> 6"}}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

// The speech sample that voices the line: the number of its text entry (translation n is entry n - 1),
// 0 when the line has no entry or no sample.
int voiceOf(const std::string& key)
{
    SampleTexts texts;
    std::string error;
    if (!texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
        return 0;
    std::ifstream in(SAMPLE_SOUNDS_SOURCE);
    const jsonsource::Json sounds = jsonsource::Json::parse(in);
    std::set<int> samples;
    for (const jsonsource::Json& sample : sounds.at("speech"))
        samples.insert(sample.at("number").get<int>());
    for (std::size_t i = 0; i < texts.texts.size(); ++i)
        if (texts.texts[i].key == key)
            return samples.count(int(i) + 1) ? int(i) + 1 : 0;
    return 0;
}

// On the drawn-away voyage Zuriv's first two lines are voiced: each plays its own sample as it shows;
// the third, unvoiced, is handed on.
TEST(ZurivScenesVoices, TheVoicedSceneLinesPlayTheirSamples)
{
    const int strange = voiceOf("Zuriv : Something strange is happening.");
    const int obeys = voiceOf("Zuriv : The ship no longer obeys me.");
    ASSERT_GT(strange, 0);
    ASSERT_GT(obeys, 0);
    EXPECT_EQ(voiceOf("Zuriv : We are being taken somewhere."), 0);
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    // The staged sounds are empty: the speech samples are made into the copy.
    ASSERT_TRUE(testsupport::makeSampleSounds(game.path()));
    testsupport::writeStartHere(game, 14, 8900, 5400, 2600, 1200);
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use 6781\n" + testsupport::skipLine("We are being taken") +
                                           "0 wait talk: CorvinaConversationProcess ended\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_TRUE(testsupport::loggedInOrder(
        log, std::vector<std::string>{"speech: Something strange is happening.",
                                      "voice: " + std::to_string(strange) + " by NPC 9",
                                      "speech: The ship no longer obeys me.",
                                      "voice: " + std::to_string(obeys) + " by NPC 9", "speech: We are being taken"}));
    EXPECT_EQ(testsupport::occurrences(log, "voice: "), 2) << log;
}

} // namespace
