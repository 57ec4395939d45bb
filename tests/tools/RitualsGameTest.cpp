// The rituals in the game. The bind ritual: in a new game on map 14, with the first circle opened,
// the player character uses the ritual circle's fire bowl, which sends fire to the circle, whose
// five candles light and whose ritual asks for the incantation of the scroll lying there (spell 7),
// typed as key presses and Enter.

#include "magic/SpellTable.h"
#include "tests/support/TempDir.h"
#include "tests/tools/SampleGame.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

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
// player character arrives on map 54.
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

} // namespace
