// The avatar's seats and beds: the walk to a chair or bed, sitting and lying down, sleep and its
// restoration, getting up, and a seat kept across a save and load.

#include "core/SaveStream.h"
#include "tests/npc/AvatarControlFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

using AvatarSeatsTest = AvatarControlTest;

namespace {

constexpr int ChairType = 551;
constexpr std::uint32_t DayUnits = 12960000;

} // namespace

TEST_F(AvatarSeatsTest, ASeatIsWalkedToSatOnAndLeftAgainByAClick)
{
    Item* chair = makeItem(ChairType, 1100, 1000);
    ASSERT_NE(chair, nullptr);
    const float step = con->stepHeight();
    control.takeSeat(chair);
    EXPECT_EQ(control.seatState, AvatarControl::WalkingThere);
    EXPECT_TRUE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 1);
    EXPECT_FLOAT_EQ(con->stepHeight(), 15.0f);
    ASSERT_EQ(world.walks.size(), 1u);
    EXPECT_FLOAT_EQ(world.walks[0].x, 1100.0f);
    // A chair in use ignores another use; movement input waits meanwhile.
    control.takeSeat(chair);
    EXPECT_EQ(world.walks.size(), 1u);
    key("forward", true);
    EXPECT_TRUE(frame().empty());
    key("forward", false);

    // The walk arrives: the avatar turns its back to the chair, then sits once it stands still.
    npcTable[0].positionX = 1090;
    npcTable[0].positionY = 1000;
    npcTable[0].flags |= NPCFlag::TravelEnded;
    control.onSeatWalkEnded();
    EXPECT_EQ(control.seatState, AvatarControl::Arrived);
    ASSERT_EQ(world.turns.size(), 1u);
    EXPECT_NEAR(world.turns[0], 3.14159265f / 2.0f, 1e-4f);
    control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::Seated);
    ASSERT_EQ(world.triggers.size(), 1u);
    EXPECT_EQ(world.triggers[0], std::make_pair(chair, 1));

    // A question does not stand it up; a click does, and the seat is free 1500 ms later.
    EXPECT_TRUE(control.getUp(false));
    EXPECT_EQ(control.seatState, AvatarControl::Seated);
    EXPECT_TRUE(control.getUp(true));
    EXPECT_EQ(control.seatState, AvatarControl::GettingUp);
    for (int n = 0; n < 75; ++n)
        control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::GettingUp);
    control.update(20);
    EXPECT_EQ(control.seatState, AvatarControl::NoSeat);
    EXPECT_FALSE(chair->flags() & 0x4000);
    EXPECT_EQ(chair->getProperty(88), 0);
    EXPECT_FLOAT_EQ(con->stepHeight(), step);
    EXPECT_FALSE(control.getUp(true));
}

// Sitting or lying down slides the body halfway to the seat's hard point, and getting up slides
// it back to a unit short of where it stood, both at 128 units a second whatever the walk's stride.
TEST_F(AvatarSeatsTest, SittingLyingDownAndGettingUpSlideAt128UnitsASecond)
{
    for (const bool bed : {false, true}) {
        const Vector3 at = con->getPositionRef();
        world.hardPoint = at + Vector3(0.0f, 128.0f, 0.0f);
        Item* seat = makeItem(bed ? 546 : ChairType, 1100, 1000);
        bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = static_cast<std::int32_t>(world.hardPoint.x);
        npcTable[0].positionY = static_cast<std::int32_t>(world.hardPoint.y);
        npcTable[0].positionZ = 0;
        control.onSeatWalkEnded();
        control.update(20);
        const std::int32_t& state = bed ? control.bedState : control.seatState;
        ASSERT_EQ(state, AvatarControl::Seated) << bed;
        struct Slide {
            std::uint32_t ms;
            float y;   // ahead of where the avatar stood
        };
        for (const Slide s : {Slide{250, 32.0f}, Slide{200, 57.6f}, Slide{100, 64.0f}}) {
            runFrames(*con, 1, s.ms);
            EXPECT_NEAR(body.model.y - at.y, s.y, 1e-3f) << bed;
        }
        EXPECT_TRUE(con->isIdle());
        EXPECT_NEAR(body.model.x, at.x, 1e-3f);

        ASSERT_TRUE(control.getUp(true));
        for (const Slide s : {Slide{250, 32.0f}, Slide{250, 0.0f}, Slide{100, -1.0f}}) {
            runFrames(*con, 1, s.ms);
            EXPECT_NEAR(body.model.y - at.y, s.y, 1e-3f) << bed;
        }
        EXPECT_TRUE(con->isIdle());
        for (int n = 0; n < 80; ++n)
            control.update(20);
        EXPECT_EQ(state, AvatarControl::NoSeat) << bed;
    }
}

TEST_F(AvatarSeatsTest, AWalkEndingAwayFromTheSeatFreesIt)
{
    struct Case {
        std::int32_t x;
        std::int32_t z;
        bool bed;
        bool arrives;
    };
    for (const Case c : {Case{1064, 0, false, false}, Case{1066, 0, false, true}, Case{1100, 17, false, false},
                         Case{1051, 0, true, true}, Case{1049, 0, true, false}}) {
        Item* seat = makeItem(c.bed ? 546 : ChairType, 1100, 1000);
        c.bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = c.x;
        npcTable[0].positionY = 1000;
        npcTable[0].positionZ = c.z;
        npcTable[0].flags |= NPCFlag::TravelEnded;
        control.onSeatWalkEnded();
        const std::int32_t state = c.bed ? control.bedState : control.seatState;
        EXPECT_EQ(state, c.arrives ? AvatarControl::Arrived : AvatarControl::NoSeat) << c.x << " " << c.bed;
        EXPECT_EQ((seat->flags() & 0x4000) != 0, c.arrives) << c.x;
        control.getUp(true);
    }
}

TEST_F(AvatarSeatsTest, SleepOnMap9RestoresOnceAGameDayAfterEightHours)
{
    Item* bed = makeItem(546, 1100, 1000);
    auto lieDown = [&] {
        control.goToBed(bed);
        npcTable[0].positionX = 1100;
        npcTable[0].positionY = 1000;
        control.onSeatWalkEnded();
        runFrames(*con, 50);   // the last getting-up walk ends
        control.update(20);
        ASSERT_EQ(control.bedState, AvatarControl::Seated);
    };
    auto standUp = [&] {
        control.getUp(true);
        for (int n = 0; n < 80; ++n)
            control.update(20);
        ASSERT_EQ(control.bedState, AvatarControl::NoSeat);
    };
    npcTable[0].maxHitPoints = 100;
    npcTable[0].maxMana = 40;
    struct Step {
        std::int32_t day;        // when the avatar lies down
        std::uint32_t hours;    // slept
        int map;
        bool restores;
    };
    // The first sleep of a game restores only past the first day; a second within a day of the
    // last restoration restores nothing; elsewhere than map 9 nothing is restored.
    const Step steps[] = {
        {0, 9, 9, false}, {1, 7, 9, false}, {1, 9, 9, true}, {1, 14, 9, false}, {3, 9, 4, false}, {3, 9, 9, true},
    };
    for (const Step& s : steps) {
        world.map = s.map;
        world.day = s.day;
        world.time = 100;
        npcTable[0].hitPoints = 10;
        npcTable[0].mana = 1;
        world.restoredSignals = 0;
        lieDown();
        EXPECT_EQ(world.gameSpeed, 200);
        world.time = 100 + s.hours * 540000;
        if (world.time >= DayUnits) {
            world.time -= DayUnits;
            ++world.day;
        }
        control.update(20);
        control.update(20);
        EXPECT_EQ(npcTable[0].hitPoints, s.restores ? 100 : 10) << s.day << " " << s.hours;
        EXPECT_EQ(npcTable[0].mana, s.restores ? 40 : 1);
        EXPECT_EQ(world.restoredSignals, s.restores ? 1 : 0);
        standUp();
        EXPECT_EQ(world.gameSpeed, 1);
        EXPECT_EQ(world.frameRestarts.back(), 66u);
    }
}

TEST_F(AvatarSeatsTest, EndingTheGameWhileLyingGivesTimeItsNormalSpeed)
{
    Item* bed = makeItem(546, 1100, 1000);
    world.bed = bed;
    control.lieInNearestBed(512);
    EXPECT_EQ(control.bedState, AvatarControl::Seated);
    EXPECT_TRUE(bed->flags() & 0x4000);
    world.gameSpeed = 200;
    control.shutdown();
    EXPECT_EQ(control.bedState, AvatarControl::NoSeat);
    EXPECT_EQ(world.gameSpeed, 1);
    world.gameSpeed = 200;
    control.setControlledObject(avatar);
    control.goToBed(makeItem(546, 1200, 1000));
    ASSERT_EQ(control.bedState, AvatarControl::WalkingThere);
    control.init();
    EXPECT_EQ(world.gameSpeed, 1);
}

// A save taken while the avatar sits or lies keeps the seat: the record read back into a reset
// control (as a load resets it) has it seated on the same chair or lying with time fast, and a
// click stands it up and frees the seat. Damaged records are refused.
TEST_F(AvatarSeatsTest, ASeatOrBedSavedWhileInUseCarriesOnAfterTheLoad)
{
    for (const bool bed : {false, true}) {
        Item* seat = makeItem(bed ? 546 : ChairType, 1100, 1000);
        bed ? control.goToBed(seat) : control.takeSeat(seat);
        npcTable[0].positionX = 1100;
        npcTable[0].positionY = 1000;
        control.onSeatWalkEnded();
        runFrames(*con, 50);   // the last getting-up walk ends
        control.update(20);
        // The saved handle table keeps the seat's row across the load.
        const ItemHandle kept(seat);
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            control.record().write();
            ASSERT_FALSE(SaveStream::error);
        }
        control.reset();
        control.setControlledObject(avatar);
        EXPECT_EQ(world.gameSpeed, 1);
        std::rewind(file);
        AvatarControl::Record saved;
        {
            SaveStreamScope scope(file);
            ASSERT_TRUE(saved.read()) << bed;
        }
        std::fclose(file);
        control.restore(saved);
        const std::int32_t& state = bed ? control.bedState : control.seatState;
        EXPECT_EQ(state, AvatarControl::Seated) << bed;
        EXPECT_EQ(control.interactionItem.get(), seat);
        EXPECT_EQ(world.gameSpeed, bed ? 200 : 1);
        ASSERT_TRUE(control.getUp(true));
        for (int n = 0; n < 80; ++n)
            control.update(20);
        EXPECT_EQ(state, AvatarControl::NoSeat) << bed;
        EXPECT_FALSE(seat->flags() & 0x4000) << bed;
        EXPECT_EQ(world.gameSpeed, 1);
    }

    struct Damage {
        std::size_t at;       // the word changed
        std::uint32_t word;   // its new value; cut there when ~0
    };
    for (const Damage d : {Damage{0, 2}, Damage{3, 5}, Damage{4, 0xFFFFFFFF - 1}, Damage{2, 0x80000000},
                           Damage{6, ~0u}}) {
        std::FILE* file = std::tmpfile();
        ASSERT_NE(file, nullptr);
        {
            SaveStreamScope scope(file);
            AvatarControl::Record{}.write();
        }
        std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
        std::rewind(file);
        ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
        if (d.word == ~0u)
            bytes.resize(d.at * 4);
        else
            std::memcpy(bytes.data() + d.at * 4, &d.word, 4);
        std::fclose(file);
        file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        AvatarControl::Record read;
        SaveStreamScope scope(file);
        EXPECT_FALSE(read.read()) << d.at;
        EXPECT_TRUE(SaveStream::error);
        std::fclose(file);
    }
}
