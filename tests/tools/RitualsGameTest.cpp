// The rituals in the game. The bind ritual: in a new game on map 14, with the first circle opened,
// the player character uses the ritual circle's fire bowl, which sends fire to the circle, whose
// five candles light and whose ritual asks for the incantation of the scroll lying there (spell 7),
// typed as key presses and Enter.

#include "magic/SpellTable.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr int FireBowl = 6470;
constexpr int PassageBowl = 6471;
constexpr int PassageMarker = 8511;

std::size_t count(const std::string& log, const std::string& line)
{
    std::size_t n = 0;
    for (std::size_t at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
        ++n;
    return n;
}

TEST(RitualsGame, TheFireBowlLightsTheCandlesAndTheCircleAsksForTheIncantation)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;

    const std::string prompt = "ritual: bind spell 7 prompt \"";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 flag 2 1\n0 use " + std::to_string(FireBowl) + "\n0 wait " + prompt +
                                           "\n0 quit\n",
                                       log),
              0)
        << log;
    const std::size_t asked = log.find(prompt);
    ASSERT_NE(asked, std::string::npos) << log;
    EXPECT_GE(count(log.substr(0, asked), "light: 2912 lit"), 5u) << log;
}

// By the passage fire, its bowl sets it alight: the ritual's effect plays at the focus and the
// player character arrives on map 54. The focus stands off the fire's corner, inside the square the
// fire searches but more than its reach away.
TEST(RitualsGame, ThePassageFireCarriesThePlayerCharacterToMap54)
{
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, PassageMarker, output), 0) << output;

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 use " + std::to_string(PassageBowl) +
                                           "\n0 wait ritual: passage to map 54\n3000 quit\n",
                                       log),
              0)
        << log;
    const std::size_t lit = log.find("light: 5478 lit");
    ASSERT_NE(lit, std::string::npos) << log;
    EXPECT_NE(log.find("spell effect 143 variant 5", lit), std::string::npos) << log;
    EXPECT_NE(log.find("Map 54 loaded", lit), std::string::npos) << log;
}

// The same with a save and load at every frame the player may save at: none drops the ritual, which
// is never saved, before the passage.
TEST(RitualsGame, ThePassageFireCarriesThePlayerCharacterToMap54AcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1");
    testsupport::TempDir game, lockFolder;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGame(game.path(), error)) << error;
    setenv("Q7_TEST_INSTANCE_DIR", lockFolder.path().c_str(), 1);
    std::string output;
    ASSERT_EQ(testsupport::makeStartSlot(game.path(), 3, 14, PassageMarker, output), 0) << output;

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 use " + std::to_string(PassageBowl) +
                                           "\n0 wait ritual: passage to map 54\n0 seen Map 54 loaded\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("save: round trip"), std::string::npos) << log;
}

// The bind ritual's script: the first circle opened, the fire bowl used, the words typed into the
// circle's text entry.
std::string bindScript(const std::string& words)
{
    return "0 flag 2 1\n0 use " + std::to_string(FireBowl) + "\n0 wait text entry: \n" + testsupport::typedLine(words);
}

// The right words teach spell 7 and open the first circle; the spellbook (type 945, whose key
// opens the book only once it is had) then shows it known on the first circle's spread.
TEST(RitualsGame, TheIncantationTypedAtTheCircleTeachesItsSpell)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const SpellTable spells;
    const SpellInfo* light = spells.get(7);
    ASSERT_NE(light, nullptr);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 give 945\n" + bindScript(light->incantation) +
                                           "0 wait ritual: bind spell 7 learnt, circle 1\n" +
                                           testsupport::keyPress(0x42, 0x30) + "0 wait book: open 1 mode 0\n" +
                                           testsupport::ctrlKeyPress(0x31, 0x02) +
                                           "0 wait spellbook: spread 1 known\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_EQ(log.find("ritual: bind spell 7 wrong"), std::string::npos) << log;
    const std::size_t spread = log.find("spellbook: spread 1 known ");
    ASSERT_NE(spread, std::string::npos) << log;
    EXPECT_EQ(log.substr(spread, log.find('\n', spread) - spread), "spellbook: spread 1 known 7") << log;
}

// The same with a save and load at every frame the player may save at: none drops the ritual, which
// is never saved, between the prompt and the binding.
TEST(RitualsGame, TheIncantationTypedAtTheCircleTeachesItsSpellAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1");
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const SpellTable spells;
    const SpellInfo* light = spells.get(7);
    ASSERT_NE(light, nullptr);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       bindScript(light->incantation) +
                                           "0 wait ritual: bind spell 7 learnt, circle 1\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("save: round trip"), std::string::npos) << log;
}

TEST(RitualsGame, WrongWordsTypedAtTheCircleTeachNothing)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       bindScript("Ort Vas") + "0 wait ritual: bind spell 7 wrong\n0 quit\n", log),
              0)
        << log;
    EXPECT_EQ(log.find("ritual: bind spell 7 learnt"), std::string::npos) << log;
}

// Duzaruz (NPC 6) east of the start, back from the dead and knowing of the Usurper, answers the
// question how the ruler's seal can be passed by calling up Zirezuv's spirit at the marker beside
// him. The spirit comes, is spoken to without tact, leaves without helping (flag 359 marks the
// call done) and goes back to its own place (9400, 11700).
TEST(RitualsGame, DuzaruzCallsUpZirezuvsSpiritWhichGoesBackAfterItsTalk)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 8800, 11000, 2100, 1200);

    std::string log;
    // "I will follow him" is the second of Duzaruz's three options, "How can we defeat the ruler's
    // ritual?" the third of the next; the spirit is commanded, and the avatar insists. Each line is
    // handed on with Enter once shown (unvoiced lines would stay ten seconds).
    std::string script = "0 flag 256 1\n0 flag 257 1\n0 use 6\n";
    const std::vector<std::string> steps = {
        "I am glad", "The ruler has left", "#2", "The ruler sealed", "I know one way", "#3", "The ritual sealed",
        "A creature born", "That means", "They may do", "Who has called", "#1", "The Avatar!", "Hast thou lost", "#2",
        "Please, Avatar", "Do not worry", "Now, spirit", "What a fool", "That is something"};
    for (const std::string& step : steps)
        script += step[0] == '#' ? "0 choose " + step.substr(1) + "\n"
                                 : "0 wait speech: " + step + "\n" + testsupport::keyPress(0x0D, 0x1C);
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       script + "0 wait ritual: spirit 126 back\n0 quit\n", log),
              0)
        << log;
    std::size_t at = 0;
    for (const char* line : {"talk: DuzaruzConversationProcess state 11", "ritual: spirit 126 called to 8900 11000",
                             "talk: ZirezuvConversationProcess state 1", "flag: 359 0 -> 1",
                             "ritual: spirit 126 back on map 14 at 9400 11700"}) {
        at = log.find(line, at);
        ASSERT_NE(at, std::string::npos) << line << "\n" << log;
    }
}

// The valor shrine with its rune and second piece laid on its plate (both rune bits on the shrine,
// written into a copy of the sample world): its talk hands over to its trigger 2, which starts the
// cleansing. The avatar kneels, the mantra typed at the first talk is accepted, the shrine's timers
// answer the virtue's flow, the gesture's events restore the shrine and the closing talk grants
// the advancement.
TEST(RitualsGame, TheValorShrineIsCleansedFromItsTalkToItsAdvancement)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    std::string world = testsupport::readWholeFile(SAMPLE_WORLD_SOURCE);
    const std::string shrine = "{\"type\": 6463, \"x\": 5000, \"y\": 12550, \"tag\": 65530, ";
    const std::size_t at = world.find(shrine);
    ASSERT_NE(at, std::string::npos);
    world.insert(at + shrine.size(), "\"flags\": 196608, ");
    testsupport::writeWholeFile(game.file("world.json"), world);
    const std::string build = std::string("\"") + MAKE_SAMPLE_WORLD + "\" \"" + game.file("world.json") + "\" \"" +
                              game.path() + "\" >/dev/null 2>&1";
    ASSERT_EQ(std::system(build.c_str()), 0);
    testsupport::writeStartHere(game, 14, 5000, 12300, 2100, 1200);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 use 6463\n0 wait text entry: Speak the mantra of valor.\n" +
                                           testsupport::typedLine("ka") + "0 wait ritual: shrine stage 14\n0 choose 1\n"
                                           "0 wait ritual: shrine stage 15\n0 seen speech: Thine\n0 quit\n",
                                       log),
              0)
        << log;
    std::size_t from = 0;
    for (const char* line : {"flag: 490 0 -> 1", "ritual: shrine stage 0", "ritual: shrine stage 5",
                             "talk: ShrineValorConversationProcess state 100", "ritual: shrine stage 8",
                             "ritual: shrine stage 9", "ritual: shrine stage 10", "ritual: shrine stage 11",
                             "ritual: shrine stage 12", "ritual: shrine stage 13", "ritual: shrine stage 14",
                             "talk: ShrineValorConversationProcess state 101"}) {
        from = log.find(line, from);
        ASSERT_NE(from, std::string::npos) << line << "\n" << log;
    }
}

// The valor shrine's rune and second piece, carried and dropped on its solid plate as a drag out of
// the pack lets go of them: each comes to rest on the plate, which feels it touch, and with both
// laid its trigger starts the cleansing, which in time shows the shrine's restored base and piece.
// frameMs, when given, makes every frame that long (Q7_FRAME_MS).
void cleanseFromTheDroppedRuneAndPiece(const char* frameMs)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 5000, 12300, 2100, 1200);

    std::string log;
    const testsupport::LongFrames frames(frameMs);
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 give 4890\n0 give 5288\n0 drop 4890 5020 12410\n0 drop 5288 4985 12410\n"
                                       "0 wait ritual: shrine stage 0\n0 seen ritual: shrine stage 5\n"
                                       "0 seen text entry: Speak the mantra of valor.\n" +
                                           testsupport::typedLine("ka") +
                                           "0 wait ritual: shrine stage 14\n0 choose 1\n"
                                           "0 wait talk: ShrineValorConversationProcess ended\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_EQ(log.find("Q7_SCRIPT line"), std::string::npos) << log;
    // Hidden until the gesture's events restore the shrine, then shown before its closing talk.
    const std::size_t restored = log.find("ritual: shrine stage 13");
    ASSERT_NE(restored, std::string::npos) << log;
    for (const char* part : {"ritual: shrine part 3239 shown", "ritual: shrine part 5288 shown"}) {
        const std::size_t shown = log.find(part);
        ASSERT_NE(shown, std::string::npos) << part << "\n" << log;
        EXPECT_GT(shown, restored) << part;
        EXPECT_LT(shown, log.find("ritual: shrine stage 14")) << part;
    }
}

TEST(RitualsGame, TheRuneAndSecondPieceDroppedOnTheValorPlateStartTheCleansing)
{
    cleanseFromTheDroppedRuneAndPiece(nullptr);
}

// Frames of 400 ms: the avatar, slid into the pond below the shrine, cannot climb its bank to the
// marker; its walk gives up and the cleansing goes on where it kneels. The gesture's markers, passed
// in few frames, still restore the shrine before its closing talk.
TEST(RitualsGame, TheCleansingFromTheDroppedRuneAndPieceRunsItsCourseWithLongFrames)
{
    cleanseFromTheDroppedRuneAndPiece("400");
}

// With the altars open (flag 280), a shrine stone carried and dropped on a free virtue altar, as a
// drag out of the pack window lets go of it there, takes the altar: the stone's effect plays. A type
// not carried is reported and the script goes on.
TEST(RitualsGame, AShrineStoneDroppedOnAVirtueAltarTakesIt)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 9200, 9300, 2100, 1200);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 flag 280 1\n0 give 5288\n0 drop 4890 9350 9500\n0 drop 5288 9200 9500\n"
                                       "0 wait spell effect 144 variant 3\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_NE(log.find("Q7_SCRIPT line 3: drop 4890: the player character carries no item of the type"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("Q7_SCRIPT line 4"), std::string::npos) << log;
}

// Durir's remains, carried and dropped on the honor shrine (a talking object whose type is based on
// the altar type), call Durir's spirit to it.
TEST(RitualsGame, DurirsRemainsDroppedOnTheHonorShrineCallHisSpirit)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 5200, 12300, 2100, 1200);

    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions,
                                       "0 give 5518\n0 drop 5518 5200 12550\n0 wait ritual: spirit 244 called to\n"
                                       "0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_EQ(log.find("Q7_SCRIPT line"), std::string::npos) << log;
}

// The eight virtue altars east of the start each take a shrine stone dropped on them; the eighth
// taken sets flag 302.
TEST(RitualsGame, TheEighthAltarTakingAStoneSetsFlag302)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    testsupport::writeStartHere(game, 14, 9200, 9300, 2100, 1200);

    const int altars[][2] = {{9200, 9500}, {9350, 9500}, {9050, 9500}, {9050, 9650},
                             {9200, 9650}, {9350, 9650}, {9050, 9800}, {9200, 9800}};
    std::string script = "0 flag 280 1\n";
    for (const auto& [x, y] : altars)
        script += "0 give 5288\n0 drop 5288 " + std::to_string(x) + " " + std::to_string(y) + "\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, testsupport::startHereOptions, script + "0 wait flag: 302 0 -> 1\n0 quit\n",
                                       log),
              0)
        << log;
    EXPECT_EQ(count(log, "spell effect 144 variant 3"), 8u) << log;
    EXPECT_EQ(log.find("Q7_SCRIPT line"), std::string::npos) << log;
}

// Uses the crystal ball and waits for its vision; the log must tell that its trigger's camera took
// the eye effect.
void crystalBallCameraTakesTheEye(std::string& log)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr,
                                       "0 view 8500 11200 0 -30\n0 use 1408\n0 wait crystal ball: \n0 quit\n", log),
              0)
        << log;
    EXPECT_NE(log.find("crystal ball: eye effect given to the scripted camera"), std::string::npos) << log;
}

// The crystal ball's trigger swings the camera to the seer's table beside it; the ball's vision then
// goes to that running camera as its eye effect.
TEST(RitualsGame, TheCrystalBallsTriggerStartsACameraThatTakesTheEyeEffect)
{
    std::string log;
    crystalBallCameraTakesTheEye(log);
}

// The same with a save and load at every frame the player may save at: none cuts the ball's vision
// short of its trigger, whose camera still takes the eye effect.
TEST(RitualsGame, TheCrystalBallsVisionReachesItsCameraAcrossSavesAndLoads)
{
    const testsupport::ScopedEnvironment saves("Q7_SAVE_EVERY", "1");
    std::string log;
    crystalBallCameraTakesTheEye(log);
    EXPECT_NE(log.find("save: round trip"), std::string::npos) << log;
}

// While the crystal ball's camera holds the view the game view takes no keys: "f" (enter_combat)
// pressed then does nothing; pressed once the camera has given the view back, it draws the weapon.
TEST(RitualsGame, KeysWaitWhileTheCrystalBallsCameraHoldsTheView)
{
    testsupport::TempDir game;
    std::string error;
    ASSERT_TRUE(testsupport::copyStagedGameWithTexts(game, error)) << error;
    const std::string f = testsupport::keyPress(0x46, 0x21);
    const std::string script = "0 view 8500 11200 0 -30\n0 use 1408\n0 wait crystal ball: \n" + f +
                               "0 seen camera: saved view released\n" + f + "0 wait combat: avatar weapon\n0 quit\n";
    std::string log;
    ASSERT_EQ(testsupport::runStagedQ7(game, nullptr, script, log), 0) << log;
    const std::size_t saved = log.find("camera: view saved at ");
    const std::size_t released = log.find("camera: saved view released");
    ASSERT_NE(saved, std::string::npos) << log;
    ASSERT_NE(released, std::string::npos) << log;
    EXPECT_LT(saved, log.find("crystal ball: ")) << log;
    EXPECT_EQ(count(log, "combat: avatar weapon"), 1u) << log;
    EXPECT_GT(log.find("combat: avatar weapon"), released) << log;
}

} // namespace
