// The card scene of the seer's reading on a loaded map: which processes a reveal or a take-away
// queues and in which order, the flip's ease and end, the card's moving flag however its move
// ends, the new faces and the camera over the table.
#include "core/ProcessTable.h"
#include "core/Quaternion.h"
#include "talk/ChangeAppearanceProcess.h"
#include "talk/ConversationProcess.h"
#include "talk/FlipItemProcess.h"
#include "talk/MoveCardProcess.h"
#include "talk/TalkWorld.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/NullConversationProcess.h"

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {

constexpr float Pi = std::numbers::pi_v<float>;

// The TalkWorld hooks capture nothing, so what they record goes into one file-wide object that
// SetUp replaces before each test. Camera distances pile up call by call, while cameraFlags keeps
// only the last call's value.
struct Seen {
    std::vector<std::string> fades;   // "<type> <from> <to> <end>"
    std::vector<std::string> sounds;  // categories
    std::vector<float> cameraDistances;
    int cameraFlags = 0;
};
Seen seen;

// The fade stand-in: a process that ends at once, named like the game's.
class StubFade : public Process {
public:
    // The tests compare queued processes by name, so the stub must carry exactly this one.
    StubFade() { setName("FadeItem"); }
    void run() override { fail(); }
};

// SetUp puts recording hooks into TalkWorld, and a test then lays cards, calls showCards on a talk
// and reads either the queue or what the hooks saw. The tests create talks and processes with new
// and don't delete them; TearDown clears the process table.
class CardSceneTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        // An ASSERT that fails inside NpcWorld::SetUp only returns from that function, so this
        // check stops the set-up from going on with a half-built world.
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_TRUE(placeNpc(0, 2000, 3000, 0));
        npcs->onMapLoaded(*map);
        ASSERT_NE(npcTable[0].getItem(), nullptr);
        initProcessTable();
        seen = Seen{};
        TalkWorld& w = TalkWorld::get();
        // A fixed frame turns durations into run counts: 400 ms takes 4 runs and 1400 ms takes 14.
        w.frameMs = [] { return std::uint32_t{100}; };
        // A fade is recorded when it is asked for, not when it runs, so the tests can check it
        // straight after showCards without running a frame.
        w.fadeItem = [](Item* item, int, int from, int to, int end) -> Process* {
            seen.fades.push_back(std::to_string(item->type()) + " " + std::to_string(from) + " " + std::to_string(to) +
                                 " " + std::to_string(end));
            return new StubFade;
        };
        w.playTemplateSound = [](const char* category, const char*) { seen.sounds.emplace_back(category); };
        w.startItemCamera = [](const Vector3&, float, float, float distance, int, int flags, Item*) {
            seen.cameraDistances.push_back(distance);
            seen.cameraFlags = flags;
        };
    }
    void TearDown() override
    {
        // Processes go first because a deleted MoveCardProcess still clears the moving flag on its
        // card, which needs the item to exist.
        killAllProcesses();
        // Assigning a default TalkWorld removes the recording hooks, so they don't stay installed
        // after this test.
        TalkWorld::get() = TalkWorld{};
        NpcWorld::TearDown();
    }

    Item* card(int type, int tag)
    {
        Item* item = make(*map->itemStore(), type, 2050, 3000);
        if (item)
            item->setTag(static_cast<std::uint16_t>(tag));
        return item;
    }
    void layCards()
    {
        cardA = card(ConversationProcess::CardAType, ConversationProcess::CardATag);
        cardB = card(ConversationProcess::CardBType, ConversationProcess::CardBTag);
        ASSERT_NE(cardA, nullptr);
        ASSERT_NE(cardB, nullptr);
    }
    // The names of the queued extra processes, from the first entry.
    static std::vector<std::string> queued(const ConversationProcess& talk)
    {
        std::vector<std::string> names;
        // The queue has no length to ask for here; the first null entry marks its end.
        for (int i = 0; talk.getExtraProcess(i); ++i)
            names.emplace_back(talk.getExtraProcess(i)->getName());
        return names;
    }
    static float angleOf(const ConversationProcess& talk, int i)
    {
        // The cast is unchecked, so the index must be that of a FlipItemProcess in the queue.
        return static_cast<FlipItemProcess*>(talk.getExtraProcess(i))->getAngle();
    }

    Item* cardA = nullptr;
    Item* cardB = nullptr;
};

TEST_F(CardSceneTest, AMissingCardQueuesNothing)
{
    // Only card A is laid, and a reveal needs both: nothing is queued or faded and the count of
    // shown cards stays 0.
    card(ConversationProcess::CardAType, ConversationProcess::CardATag);
    auto* talk = new NullConversationProcess();
    talk->showCards(2, 5);
    EXPECT_TRUE(queued(*talk).empty());
    EXPECT_TRUE(seen.fades.empty());
    EXPECT_EQ(talk->getCardsShown(), 0);
}

// The card search looks at up to 1023 items of the card's tag.
TEST_F(CardSceneTest, ACardBehindManyItemsOfItsTagIsFound)
{
    // The decoys carry card A's tag but card B's type, so a matching tag isn't enough and the
    // search has to go past them. They fill a block of 20 by 20 positions, the last at 2069, 3019.
    for (int n = 0; n < 400; ++n) {
        Item* decoy = make(*map->itemStore(), ConversationProcess::CardBType, 2050 + n % 20, 3000 + n / 20);
        ASSERT_NE(decoy, nullptr) << n;
        decoy->setTag(static_cast<std::uint16_t>(ConversationProcess::CardATag));
    }
    layCards();
    auto* talk = new NullConversationProcess();
    talk->showCards(2, 5);
    EXPECT_EQ(talk->getCardsShown(), 1);
}

TEST_F(CardSceneTest, TheFirstRevealFadesTheCardsInAndTheSecondTurnsThemAwayAndBack)
{
    layCards();
    auto* talk = new NullConversationProcess();
    talk->showCards(2, 5);
    // The queue names one FadeItem although two fades are recorded, because card A's fade never
    // enters it.
    EXPECT_EQ(queued(*talk), (std::vector<std::string>{"FlipItemProcess", "FlipItemProcess", "ChangeAppearanceProcess",
                                                        "ChangeAppearanceProcess", "FadeItem", "PlaySoundProcess"}));
    EXPECT_EQ(seen.fades.size(), 2u) << "card A's fade starts at once, outside the chain";
    EXPECT_EQ(seen.fades[0].substr(0, 9), "4955 255 ");
    EXPECT_EQ(static_cast<ChangeAppearanceProcess*>(talk->getExtraProcess(2))->getAppearance(),
              ConversationProcess::cardAppearance(5))
        << "card A shows b";
    EXPECT_EQ(static_cast<ChangeAppearanceProcess*>(talk->getExtraProcess(3))->getAppearance(),
              ConversationProcess::cardAppearance(2))
        << "card B shows a";
    EXPECT_FLOAT_EQ(angleOf(*talk, 0), Pi);
    EXPECT_FLOAT_EQ(angleOf(*talk, 1), -Pi);
    EXPECT_EQ(talk->getCardsShown(), 1);

    // The step chains what it queued; the next reveal of the same talk turns the shown cards
    // away, changes both faces and turns them back.
    talk->endStep();
    seen.fades.clear();
    talk->showCards(4, 6);
    EXPECT_EQ(queued(*talk), (std::vector<std::string>{"FlipItemProcess", "FlipItemProcess", "ChangeAppearanceProcess",
                                                        "ChangeAppearanceProcess", "FlipItemProcess", "FlipItemProcess"}));
    EXPECT_TRUE(seen.fades.empty());
    // Entry 4 reverses entry 0 and entry 5 reverses entry 1, so each card's turns add up to zero.
    // The faces change in entries 2 and 3, while the cards are turned away.
    const std::vector<float> angles = {angleOf(*talk, 0), angleOf(*talk, 1), angleOf(*talk, 4), angleOf(*talk, 5)};
    EXPECT_EQ(angles, (std::vector<float>{Pi, -Pi, -Pi, Pi}));
    EXPECT_EQ(static_cast<FlipItemProcess*>(talk->getExtraProcess(0))->getSoundMode(), 1);
    EXPECT_EQ(static_cast<FlipItemProcess*>(talk->getExtraProcess(5))->getSoundMode(), 2);
}

TEST_F(CardSceneTest, TakingTheCardsAwayTurnsTheWinnerLast)
{
    layCards();
    struct Case {
        int a, b;
        std::vector<std::string> names;
    };
    // A single -1 marks the card that moves while the other one turns at index 5. With -1 for both
    // there is no move, and the two cards turn one after the other.
    const std::vector<Case> cases = {
        {-1, 3, {"FadeItem", "PlaySoundProcess", "MoveCardProcess", "FadeItem", "PlaySoundProcess", "FlipItemProcess"}},
        {3, -1, {"FadeItem", "PlaySoundProcess", "MoveCardProcess", "FadeItem", "PlaySoundProcess", "FlipItemProcess"}},
        {-1, -1, {"FadeItem", "PlaySoundProcess", "FadeItem", "PlaySoundProcess", "FlipItemProcess", "FlipItemProcess"}},
    };
    for (const Case& c : cases) {
        seen.fades.clear();
        auto* talk = new NullConversationProcess();
        talk->showCards(c.a, c.b);
        EXPECT_EQ(queued(*talk), c.names) << c.a << " " << c.b;
        ASSERT_EQ(seen.fades.size(), 2u);
        // The record ends with the fade's target and its end code, so the last six characters are
        // enough to check both whatever the item type.
        EXPECT_EQ(seen.fades[0].substr(seen.fades[0].size() - 6), " 255 9") << "faded out and taken away";
        if (c.a < 0 && c.b >= 0) {
            EXPECT_FLOAT_EQ(angleOf(*talk, 5), -Pi) << "card B turns";
        }
        if (c.a >= 0 && c.b < 0) {
            EXPECT_FLOAT_EQ(angleOf(*talk, 5), Pi) << "card A turns";
        }
        // The flag is already set here although nothing has run, since creating the move sets it.
        // When both values are -1, both cards must be without it.
        EXPECT_EQ((cardA->flags() & MoveCardProcess::MovingFlag) != 0, c.a < 0 && c.b >= 0) << "card A moves";
        EXPECT_EQ((cardB->flags() & MoveCardProcess::MovingFlag) != 0, c.a >= 0 && c.b < 0) << "card B moves";
        // Deleting the row's processes also clears the moving flag. Without this the first row
        // would leave it on card A, and the second row, which expects card A to be still, would
        // fail.
        killAllProcesses();
        initProcessTable();
    }
}

TEST_F(CardSceneTest, AFlipOf1400MsAtFramesOf100MsEndsAfter14RunsAtItsFullAngle)
{
    layCards();
    // Starting from a turned card shows that the flip adds its angle to the present orientation:
    // the end is 0.5 + Pi / 2, not Pi / 2.
    const float start = 0.5f;
    cardA->setOrientation(Quaternion::fromAxisLetter('Z', start));
    auto* flip = new FlipItemProcess(cardA, Pi / 2, 1400.0f, nullptr, 608, 2);
    for (int run = 1; run <= 14; ++run) {
        // Checked before each run, so the flip must still be alive after 13 runs, or 1300 ms, and
        // be over after the 14th.
        EXPECT_FALSE(flip->getFlags() & Process::FlagTerminated) << "before run " << run;
        flip->run();
    }
    EXPECT_TRUE(flip->getFlags() & Process::FlagTerminated);
    const Quaternion want = Quaternion::fromAxisLetter('Z', start + Pi / 2);
    const Quaternion got = cardA->getOrientation();
    // A quaternion and its negative describe the same rotation, so the absolute value of the dot
    // product is compared with 1.
    const float dot = want.x * got.x + want.y * got.y + want.z * got.z + want.w * got.w;
    EXPECT_NEAR(std::fabs(dot), 1.0f, 1e-4f);
    EXPECT_EQ(seen.sounds, (std::vector<std::string>{"Close", "Reserved 1"})) << "on the first run only";
}

TEST_F(CardSceneTest, AMovedCardLosesItsMovingFlagHoweverTheMoveEnds)
{
    layCards();
    {
        // At 100 ms a frame, the 400 ms move takes four runs and the 200 ms wait two more. The
        // limit of 100 runs keeps a move that never ends from hanging the test.
        auto* move = new MoveCardProcess(cardA, cardB, 400.0f, 200);
        EXPECT_TRUE(cardA->flags() & MoveCardProcess::MovingFlag);
        int runs = 0;
        while (!(move->getFlags() & Process::FlagTerminated) && runs < 100) {
            move->run();
            ++runs;
        }
        EXPECT_EQ(runs, 6) << "four runs of the move, two of the wait";
        EXPECT_FALSE(cardA->flags() & MoveCardProcess::MovingFlag);
    }
    // A move of 4000 ms would need 40 runs, so after one run it is still under way and terminate
    // has to clear the flag itself.
    auto* cut = new MoveCardProcess(cardB, cardA, 4000.0f, 0);
    cut->run();
    EXPECT_TRUE(cardB->flags() & MoveCardProcess::MovingFlag);
    cut->terminate();
    EXPECT_FALSE(cardB->flags() & MoveCardProcess::MovingFlag) << "a talk that fails ends the move early";

    // This move never runs at all; its flag comes from the constructor, and deleting the process
    // must clear it.
    auto* deleted = new MoveCardProcess(cardB, cardA, 4000.0f, 0);
    (void)deleted;
    killAllProcesses();
    EXPECT_FALSE(cardB->flags() & MoveCardProcess::MovingFlag) << "processes deleted by a load";
}

TEST_F(CardSceneTest, TheTableCameraTakesItsDistanceFromProperty61AndHoldsUntilReleased)
{
    Item* table = make(*map->itemStore(), ConversationProcess::TableType, 2100, 3000);
    ASSERT_NE(table, nullptr);
    table->setTag(1001);
    // The stored value has bits above the low 16 set. Only the low part, 320, may reach the camera
    // as its distance.
    map->itemStore()->setProperty(table, ConversationProcess::CardDistanceProperty, 0x70000 | 320);
    auto* talk = new NullConversationProcess();
    talk->startTableCamera(999, 1, 0);
    EXPECT_TRUE(seen.cameraDistances.empty()) << "no table with that tag";
    EXPECT_EQ(talk->cameraHold, 0);
    talk->startTableCamera(1001, 1, 0);
    EXPECT_EQ(seen.cameraDistances, (std::vector<float>{320.0f}));
    EXPECT_EQ(seen.cameraFlags, 0x20);
    EXPECT_EQ(talk->cameraHold, 1);
    talk->endTableCamera();
    // Releasing takes the hold on from 1 to 2 rather than back to 0, so a released camera can be
    // told from one that never started.
    EXPECT_EQ(talk->cameraHold, 2);
}

} // namespace
