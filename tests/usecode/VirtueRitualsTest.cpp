// The artefacts of spirituality with their mantra, and the virtue altars of the life barrier.

#include "usecode/LifeBarrierRitual.h"
#include "usecode/MapPassageRitual.h"
#include "usecode/SpiritualityRitual.h"

#include "FakeUsecodeWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "effects/Poof.h"
#include "npc/NPCRecord.h"
#include "talk/GlobalFlags.h"
#include "talk/TalkWorld.h"
#include "tests/support/TypedAnswerProcess.h"
#include "world/Item.h"
#include "world/ItemServices.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Set before the ritual asks: the entry process is given these words at the moment the text entry
// opens. This and the two variables below are at namespace scope because the lambdas that use them
// capture nothing.
std::string typedWords;
std::vector<std::string> uses;   // "item type by user type"
int fieldWidth = 0;              // pixels, of the last text entry


// Places an altar and three artefacts near the avatar, and replaces the talk and item services
// with ones that answer text entries and record uses. Those services outlive the fixture, so they
// are copied first and put back at the end.
class VirtueRitualsTest : public ::testing::Test {
protected:
    VirtueRitualsTest()
    {
        killAllProcesses();
        initProcessTable();
        GlobalFlags::clear();
        uses.clear();
        savedTalk = TalkWorld::get();
        TalkWorld::get().showTextEntry = [](Item*, const char*, char* buffer, int limit, int width, int) -> Process* {
            fieldWidth = width;
            return new TypedAnswerProcess(typedWords, buffer, limit);
        };
        savedServices = ItemServices::get();
        ItemServices::get().dispatchEvent = [](Item* item, int event, Item* other, int) {
            // Event 3 is the only one recorded; a use without a user is written with -1 as the
            // user's type.
            if (event == 3)
                uses.push_back(std::to_string(item->type()) + " by " + std::to_string(other ? other->type() : -1));
            return 0;
        };
        avatar = world.add(0, {1000, 1000, 0});
        world.avatarItem = avatar;
        altar = world.add(SpiritualityRitual::AltarNpc, {1000, 1300, 0});
        world.npcItems[SpiritualityRitual::AltarNpc] = altar;
        book = world.add(SpiritualityRitual::BookOfTruth, {1000, 1010, 0});
        candle = world.add(SpiritualityRitual::CandleOfLove, {1000, 1020, 0});
        bell = world.add(SpiritualityRitual::BellOfCourage, {1000, 1030, 0});
    }
    ~VirtueRitualsTest() override
    {
        // Processes go while the replaced services and the world still exist; the members are
        // destroyed only after this body.
        killAllProcesses();
        initProcessTable();
        TalkWorld::get() = savedTalk;
        ItemServices::get() = savedServices;
        GlobalFlags::clear();
    }

    void use(void (*handler)(UsecodeArgs*), Item* item, Item* user, int value = 0)
    {
        UsecodeArgs args{ItemHandle(item), ItemHandle(user), 0, value};
        handler(&args);
    }
    void useAll(Item* user)
    {
        use(readBookOfTruth, book, user);
        use(lightCandleOfLove, candle, nullptr, 0x40);
        use(ringBellOfCourage, bell, user);
    }
    int marks() { return world.getProperty(altar, SpiritualityRitual::MarksProperty); }
    void frames(int n)
    {
        for (int i = 0; i < n; ++i)
            runProcesses();
    }

    FakeUsecodeWorld world;
    TalkWorld savedTalk;
    ItemServices savedServices;
    Item* avatar = nullptr;
    Item* altar = nullptr;
    Item* book = nullptr;
    Item* candle = nullptr;
    Item* bell = nullptr;
};

TEST_F(VirtueRitualsTest, ArtefactsMarkOnlyNearTheAltarWhileTheStageIsOpen)
{
    use(readBookOfTruth, book, avatar);
    EXPECT_EQ(world.messages, std::vector<std::string>{"You read the Book of Truth."});
    EXPECT_EQ(marks(), 0) << "flag 328 clear";

    GlobalFlags::set(SpiritualityRitual::OpenFlag, 1);
    world.state(avatar).position = {1000, 1701, 0};   // 401 away
    use(readBookOfTruth, book, avatar);
    use(lightCandleOfLove, candle, nullptr, 0x40);
    EXPECT_EQ(marks(), 0);
    // One message from the first reading and one from this one: the book still speaks out of
    // reach.
    EXPECT_EQ(world.messages.size(), 2u) << "the candle says nothing out of reach";

    world.state(avatar).position = {1000, 1000, 0};
    use(lightCandleOfLove, candle, nullptr, 0x80);
    EXPECT_EQ(marks(), 0) << "dousing never marks";
    use(ringBellOfCourage, bell, avatar);
    use(readBookOfTruth, book, avatar);
    // Bell and book together give 0x3, so the candle's mark is the remaining bit, 0x4, and 0x7 is
    // the full set.
    EXPECT_EQ(marks(), 0x3);
    EXPECT_EQ(countProcesses(-1), 0);
    use(lightCandleOfLove, candle, nullptr, 0x40);
    EXPECT_EQ(marks(), 0x7);
    EXPECT_EQ(countProcesses(-1), 1) << "all three marks start the ritual";
}

TEST_F(VirtueRitualsTest, TheMantraInAnyCaseClosesTheStageAndAWrongOneClearsTheMarks)
{
    GlobalFlags::set(SpiritualityRitual::OpenFlag, 1);
    typedWords = "not it";
    useAll(avatar);
    frames(3);
    EXPECT_EQ(marks(), 0);
    EXPECT_TRUE(uses.empty());
    EXPECT_EQ(fieldWidth, 128);

    // Ties the Poof statics to this scope, so that they are freed however the body is left. The
    // wrong answer above runs without them.
    struct Particles {
        Particles() { Poof::initStatics(); }
        ~Particles() { Poof::freeAll(); }
    } particles;
    typedWords = "AE";
    // The wrong answer cleared the marks but left the stage open, so all three artefacts have to
    // be used again.
    useAll(avatar);
    frames(4);
    EXPECT_EQ(GlobalFlags::get(SpiritualityRitual::DoneFlag), 1);
    // Item type first, then user type: 6 is the altar, which was added with its NPC number as its
    // type, and 0 is the avatar.
    EXPECT_EQ(uses, std::vector<std::string>{"6 by 0"}) << "the avatar uses the altar";
    EXPECT_EQ(marks(), 0x7) << "success keeps the marks";
    EXPECT_EQ(countProcesses(-1), 0);
}

class LifeBarrierTest : public VirtueRitualsTest {
protected:
    Item* stoneOn(Item* on, int type = 5288, std::int16_t height = 40)
    {
        const WorldPoint at = world.state(on).position;
        // Off centre by (7, -5), so a stone for the altar at (2000, 2000) starts at (2007, 1995)
        // and any centring shows. The landings entry tells the fake world what the stone rests on.
        Item* stone = world.add(type, {at.x + 7, at.y - 5, height});
        world.landings[stone] = on;
        return stone;
    }
    void drop(Item* stone) { use(placeVirtueStone, stone, avatar); }
};

TEST_F(LifeBarrierTest, AStoneTakesAFreeAltarAndTheEighthRaisesTheBarrier)
{
    std::vector<Item*> altars;
    // The altars stand 300 apart, from x 2000 to 4100; the far one is 4900 beyond the last.
    for (int i = 0; i < 8; ++i)
        altars.push_back(world.add(LifeBarrierRitual::AltarType, {2000 + 300 * i, 2000, 0}));
    Item* far = world.add(LifeBarrierRitual::AltarType, {9000, 2000, 0});

    Item* early = stoneOn(altars[0]);
    drop(early);
    EXPECT_FALSE(altars[0]->flags() & LifeBarrierRitual::TakenFlag) << "flag 280 clear";

    GlobalFlags::set(LifeBarrierRitual::OpenFlag, 1);
    drop(early);
    EXPECT_TRUE(altars[0]->flags() & LifeBarrierRitual::TakenFlag);
    EXPECT_EQ(world.state(early).position.x, 2000);
    EXPECT_EQ(world.state(early).position.y, 2000);
    EXPECT_EQ(world.state(early).position.z, 40) << "centred, at the height it was dropped";
    EXPECT_EQ(world.getProperty(early, 88), 1);

    Item* second = stoneOn(altars[0], 5468);
    drop(second);
    EXPECT_EQ(world.state(second).position.x, 2007) << "the altar is taken";

    // The far altar taken first does not count from the others.
    far->setFlagWord(far->flags() | LifeBarrierRitual::TakenFlag);
    // Altars 1 to 6 join altar 0, which makes seven; the far one would be the eighth if it
    // counted.
    for (int i = 1; i < 7; ++i)
        drop(stoneOn(altars[std::size_t(i)]));
    frames(1);
    EXPECT_EQ(GlobalFlags::get(LifeBarrierRitual::BarrierFlag), 0) << "seven within reach";
    drop(stoneOn(altars[7]));
    frames(1);
    EXPECT_EQ(GlobalFlags::get(LifeBarrierRitual::BarrierFlag), 1);
    EXPECT_EQ(countProcesses(-1), 0);
}

class PassageTest : public VirtueRitualsTest {
protected:
    PassageTest()
    {
        Poof::initStatics();
        // Keeps only lines that start with the 15 characters of the prefix. The lambda holds this,
        // so the destructor must put the previous sink back before the object goes.
        previousSink = setLogSink([this](const char* text) {
            if (std::strncmp(text, "ritual: passage", 15) == 0)
                log.emplace_back(text);
        });
        fire = world.add(MapPassageRitual::FireType, {5000, 5000, 0});
        world.add(MapPassageRitual::FocusType, {5100, 5000, 0});
    }
    ~PassageTest() override
    {
        setLogSink(previousSink);
        Poof::freeAll();
    }
    // The four items around the focus (one type left out), in order vessel, 2199, 2198, offering.
    std::vector<Item*> arrange(int without = 0)
    {
        // The default of 0 leaves no type out. The items lie 50 units from the focus in both x and
        // y.
        std::vector<Item*> items;
        for (int type : {MapPassageRitual::VesselType, MapPassageRitual::FirstReagentType,
                         MapPassageRitual::SecondReagentType, 2790})
            if (type != without)
                items.push_back(world.add(type, {5150, 5050, 0}));
        return items;
    }
    void burn(std::uint32_t bits = 0x40)
    {
        use(lightPassageFire, fire, avatar, static_cast<int>(bits));
    }

    Item* fire = nullptr;
    LogSink previousSink;
    std::vector<std::string> log;
};

TEST_F(PassageTest, FireWithTheFullArrangementConsumesItAndCarriesTheAvatarToMap54)
{
    Item* marker = world.add(MapPassageRitual::MarkerType, {300, 400, 20}, 0x10, MapPassageRitual::MarkerTag);
    const std::vector<Item*> items = arrange();
    // A second offering of another type lies close by; the ritual must take the 2790 and leave
    // this one.
    Item* secondOffering = world.add(3004, {5160, 5050, 0});
    burn(0x80);
    EXPECT_EQ(countProcesses(-1), 0) << "cold alone only douses";
    burn(0x40);
    EXPECT_EQ(world.savingHeld, 1) << "the ritual, never saved, locks saving";
    frames(3);
    EXPECT_EQ(world.savingHeld, 0);
    for (Item* item : items)
        EXPECT_TRUE(world.state(item).destroyed);
    EXPECT_FALSE(world.state(secondOffering).destroyed) << "one offering is taken";
    ASSERT_EQ(world.mapMoves.size(), 1u);
    EXPECT_EQ(world.mapMoves[0].map, 54);
    EXPECT_EQ(world.mapMoves[0].position.x, 300.0f);
    // Half a turn can read as pi or as -pi, hence the absolute value.
    EXPECT_NEAR(std::fabs(world.mapMoves[0].orientation.getRotationZ()), 3.14159f, 0.01f) << "the avatar turned about";
    EXPECT_EQ(log, std::vector<std::string>{"ritual: passage to map 54"});
    world.destroy(marker);

    // Without the marker the ritual ends where it is.
    arrange();
    // 0x400 starts the ritual just as 0x40 does. With no marker it still releases the hold on
    // saving and logs a line, but adds no map move.
    burn(0x400);
    frames(3);
    EXPECT_EQ(world.savingHeld, 0);
    EXPECT_EQ(world.mapMoves.size(), 1u);
    EXPECT_EQ(log.size(), 2u);
    // rfind with start 0 can match only at the beginning, so this tests the prefix and leaves the
    // rest of the line open.
    EXPECT_EQ(log.back().rfind("ritual: passage finds no destination", 0), 0u);
}

TEST_F(PassageTest, AMissingItemMeansNoRitual)
{
    for (int missing : {MapPassageRitual::VesselType, MapPassageRitual::FirstReagentType,
                        MapPassageRitual::SecondReagentType, 2790}) {
        SCOPED_TRACE(missing);
        const std::vector<Item*> items = arrange(missing);
        burn();
        EXPECT_EQ(countProcesses(-1), 0);
        // Cleared each round, or the leftovers would complete the next arrangement, which lacks a
        // different type.
        for (Item* item : items)
            world.destroy(item);
    }
}

} // namespace
