// The avatar's torch (first and later lighting, dimming, water, burning out, the spent and unknown
// types, the save record), its helmet's light, and its death sequence (once only, game time, the
// journal, ended by a book opening).

#include "npc/AvatarDeathProcess.h"
#include "npc/AvatarTorch.h"
#include "npc/HelmetLight.h"

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/LightManager.h"
#include "scene/LightSource.h"
#include "tests/world/FastAreaWorld.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int BearerType = 1300;
// Read through AvatarTorch::tickCount as a millisecond clock. SetUp does not rewind it, so a test
// must advance it and compare with its present value, not with 100000.
std::uint32_t torchTickNow = 100000;
// What the travel hook answers for the bearer. SetUp sets it back to WALK, so a test that ends in
// water cannot wet the next one.
int travelType = QOMovementCon::WALK;

class AvatarTorchTest : public ::testing::Test, protected FastAreaWorld {
protected:
    void SetUp() override
    {
        buildWorld({FirstMap}, SizeTiles);
        // A fatal assertion inside buildWorld only leaves that helper. Without this check SetUp
        // would go on and use a map that may not have been built.
        ASSERT_FALSE(HasFatalFailure());
        ItemHandleTable::init();
        currentItemStore = maps[FirstMap]->itemStore();
        ItemHandleTable::setCurrentStore(currentItemStore);
        initProcessTable();
        // The tests keep their torches on the stack and call run() themselves, so no process made
        // here may be entered in the table.
        processTable().setRegistrationEnabled(false);
        lights = std::make_unique<LightManager>();
        LightItemHooks hooks;
        // Every handle but 0 counts as live and sits at the origin, so the lights depend on no
        // real item positions.
        hooks.isLive = [](std::uint32_t handle) { return handle != 0; };
        hooks.position = [](std::uint32_t) { return Vector3(); };
        lights->setItemHooks(hooks);
        AvatarTorch::tickCount = [] { return torchTickNow; };
        AvatarTorch::bearerTravelType = [](Item*) { return travelType; };
        travelType = QOMovementCon::WALK;
        bearer = make(BearerType);
        ASSERT_NE(bearer, nullptr);
    }
    void TearDown() override
    {
        AvatarTorch::tickCount = nullptr;
        AvatarTorch::bearerTravelType = nullptr;
        lights.reset();
        // Cleared once the manager is destroyed, so that no later test reaches a dead one through
        // the global.
        lightManager = nullptr;
        currentItemStore = nullptr;
        ItemHandleTable::setCurrentStore(nullptr);
        processTable().setRegistrationEnabled(true);
        initProcessTable();
    }

    // Creates the item and then places it at the same spot; the pointer handed on is the placed
    // item's. A failed creation gives null, which the callers assert on.
    Item* make(int type)
    {
        MapItemStore& store = *maps[FirstMap]->itemStore();
        return store.createItem(static_cast<std::uint16_t>(type), 0, 4000, 4000, 0, 0)
                   ? store.placeItem(4000, 4000, 0, nullptr)
                   : nullptr;
    }
    // A torch of the type with property 7 and, when lit before, flag 0x20000.
    Item* torchOf(int type, std::int32_t burn, bool litBefore)
    {
        Item* item = make(type);
        // A failed make passes through as null, so the test's own assertion reports it.
        if (item) {
            item->setProperty(AvatarTorch::BurnProperty, burn);
            if (litBefore)
                item->setFlags(item->flags() | AvatarTorch::LitBeforeFlag);
        }
        return item;
    }
    // Looks on the bearer, not on the torch item, for a light of the torch's present colour. It
    // therefore follows a dimmed torch, and null means that no light of that colour is left.
    LightSource* lightOf(const AvatarTorch& t) const
    {
        const std::uint8_t* c = t.lightColour();
        return lights->findItemLight(ItemHandle(bearer).getIndex(), c[0], c[1], c[2]);
    }

    std::unique_ptr<LightManager> lights;
    Item* bearer = nullptr;
};

} // namespace

// On a first lighting property 7 is ignored: type 575 holding 37 still gets 600 s, and type 576
// holding 9999 gets 240 s. Later the property counts, but no further than the type's full time:
// 120 stays 120, while 9999 on type 864 becomes 600.
TEST_F(AvatarTorchTest, AFirstLightingBurnsInFullAndALaterOneKeepsItsTimeCapped)
{
    struct Case {
        int type;
        std::int32_t property;
        bool litBefore;
        float burn;
        int red, green, blue;
    };
    const Case cases[] = {
        {575, 37, false, 600.0f, 255, 180, 90},  {576, 9999, false, 240.0f, 255, 240, 90},
        {575, 120, true, 120.0f, 255, 180, 90},  {864, 9999, true, 600.0f, 255, 180, 90},
        {576, 100, true, 100.0f, 255, 240, 90},
    };
    for (const Case& c : cases) {
        Item* torch = torchOf(c.type, c.property, c.litBefore);
        ASSERT_NE(torch, nullptr);
        AvatarTorch process;
        process.light(ItemHandle(bearer), ItemHandle(torch), 0);
        EXPECT_FLOAT_EQ(process.burnLeft(), c.burn) << c.type << " " << c.property;
        // Lighting writes the time back to the item and marks it as lit before, which is what lets
        // a later lighting go on from the time left.
        EXPECT_EQ(torch->getProperty(7), static_cast<std::int32_t>(c.burn)) << c.type;
        EXPECT_TRUE(torch->flags() & AvatarTorch::LitBeforeFlag);
        EXPECT_TRUE(torch->flags() & AvatarTorch::LitFlag);
        LightSource* light = lightOf(process);
        ASSERT_NE(light, nullptr) << c.type;
        EXPECT_EQ(light->getColour()[0], c.red);
        EXPECT_EQ(light->getColour()[1], c.green);
        EXPECT_EQ(light->getColour()[2], c.blue);
        EXPECT_FLOAT_EQ(light->getRadius(), 400.0f);
        // All the cases share one bearer and some share a colour, so a light left here would be
        // found by the next case.
        process.putOut();
        EXPECT_EQ(lightOf(process), nullptr);
    }
}

// The first run takes a step although the clock has not moved since the lighting, so 8 s becomes
// 7.5 s. Dimming lowers red from 255 to 217 and the radius from 400 to 225; green and blue stay as
// they were.
TEST_F(AvatarTorchTest, TheLightDimsUnder15SecondsAndTheTorchBurnsOutIntoItsSpentType)
{
    Item* torch = torchOf(575, 8, true);
    AvatarTorch process;
    process.light(ItemHandle(bearer), ItemHandle(torch), 0);
    // Under 15 s the light is dim from the start: 8 s left.
    process.run();
    EXPECT_FLOAT_EQ(process.burnLeft(), 7.5f);
    LightSource* light = lightOf(process);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->getColour()[0], 217);
    EXPECT_EQ(light->getColour()[1], 180);
    EXPECT_EQ(light->getColour()[2], 90);
    EXPECT_FLOAT_EQ(light->getRadius(), 225.0f);
    // Steps come only every 500 ms.
    torchTickNow += 499;
    process.run();
    EXPECT_FLOAT_EQ(process.burnLeft(), 7.5f);
    // Fifteen steps of half a second use up the remaining 7.5 s exactly, and the last one turns
    // type 575 into 574 and ends the process.
    for (int n = 0; n < 15; ++n) {
        torchTickNow += 500;
        process.run();
    }
    EXPECT_EQ(torch->getProperty(7), 0);
    EXPECT_EQ(torch->type(), 574);
    EXPECT_TRUE(process.hasFlag(Process::FlagTerminated));
    EXPECT_EQ(lights->findItemLight(ItemHandle(bearer).getIndex(), -1, -1, -1), nullptr);
}

TEST_F(AvatarTorchTest, WaterSpendsTheTorchAtTheNextStep)
{
    for (const int travel : {static_cast<int>(QOMovementCon::TREADWATER), static_cast<int>(QOMovementCon::SWIM)}) {
        // Not lit before, so it gets its full time in spite of the 0 in property 7. Only the water
        // can then explain its burning out after a single step.
        Item* torch = torchOf(864, 0, false);
        AvatarTorch process;
        process.light(ItemHandle(bearer), ItemHandle(torch), 0);
        // Changed after the lighting, so the torch is lit while its bearer walks and meets the
        // water at its next step.
        travelType = travel;
        torchTickNow += 500;
        process.run();
        EXPECT_EQ(torch->getProperty(7), 0) << travel;
        EXPECT_EQ(torch->type(), 863) << travel;
        EXPECT_TRUE(process.hasFlag(Process::FlagTerminated));
        travelType = QOMovementCon::WALK;
    }
}

// With property 7 at 0 and the lit-before flag set there is no time left, yet lighting still makes
// a light. The first step then removes it and ends the process, and the item keeps its type, since
// none of these three turns into another.
TEST_F(AvatarTorchTest, SpentAndUnknownTorchesShowTheirLightAndBurnOutAtTheFirstStep)
{
    struct Case {
        int type;
        int red, green, blue;
        float radius;
    };
    for (const Case c : {Case{574, 180, 180, 90, 50.0f}, Case{863, 180, 180, 90, 50.0f},
                         Case{1301, 255, 255, 255, 400.0f}}) {
        Item* torch = torchOf(c.type, 0, true);
        AvatarTorch process;
        process.light(ItemHandle(bearer), ItemHandle(torch), 0);
        LightSource* light = lightOf(process);
        ASSERT_NE(light, nullptr) << c.type;
        EXPECT_EQ(light->getColour()[0], c.red) << c.type;
        EXPECT_EQ(light->getColour()[1], c.green) << c.type;
        EXPECT_EQ(light->getColour()[2], c.blue) << c.type;
        EXPECT_FLOAT_EQ(light->getRadius(), c.radius) << c.type;
        torchTickNow += 500;
        process.run();
        EXPECT_TRUE(process.hasFlag(Process::FlagTerminated)) << c.type;
        EXPECT_EQ(torch->type(), c.type);
        EXPECT_EQ(lightOf(process), nullptr);
    }
}

// With the last step at T, the save comes at T+300 and the load at T+5300. The loaded step clock
// must read T+5000: the 300 ms already waited are kept, and the 5 s between save and load are not
// charged to the torch.
TEST_F(AvatarTorchTest, ASavedTorchResumesWithItsTimeColourAndStepClock)
{
    Item* torch = torchOf(575, 10, true);
    AvatarTorch process;
    process.light(ItemHandle(bearer), ItemHandle(torch), 0);
    process.run();   // 9.5 s left, dimmed
    const std::uint32_t stepped = torchTickNow;
    torchTickNow += 300;
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(process.save(file), 1);
    const long size = std::ftell(file);
    std::rewind(file);
    torchTickNow += 5000;
    AvatarTorch back;
    ASSERT_EQ(back.load(file), 1);
    // Load must stop exactly where save did, or whatever follows the torch in a longer file would
    // be read from the wrong place.
    EXPECT_EQ(std::ftell(file), size);
    EXPECT_FLOAT_EQ(back.burnLeft(), 9.5f);
    EXPECT_FLOAT_EQ(back.maxBurn(), 600.0f);
    EXPECT_EQ(back.torch().get(), torch);
    EXPECT_EQ(back.bearer().get(), bearer);
    for (int n = 0; n < 3; ++n)
        EXPECT_EQ(back.lightColour()[n], process.lightColour()[n]);
    // The 300 ms before the save count: the next step is 200 ms after the load.
    EXPECT_EQ(back.lastTick(), torchTickNow - 300);
    (void)stepped;

    // Another version is refused.
    std::rewind(file);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    std::FILE* other = std::tmpfile();
    ASSERT_NE(other, nullptr);
    // This save serves to find the record's end. The bytes of the first record, with the one 35
    // before the end set to 1, are then written over it from the start.
    ASSERT_EQ(process.save(other), 1);
    const long layer = std::ftell(other) - 35;
    std::rewind(other);
    bytes[static_cast<std::size_t>(layer)] = 1;
    std::fwrite(bytes.data(), 1, bytes.size(), other);
    std::rewind(other);
    AvatarTorch refused;
    EXPECT_EQ(refused.load(other), 0);
    std::fclose(other);
    std::fclose(file);
}

namespace {

// What the death services were asked to do, and what they answer. It lives at file scope because
// the service lambdas capture nothing.
struct DeathLog {
    int castLocks = 0;
    int viewsDisabled = 0;
    int hudsHidden = 0;
    int journals = 0;
    bool journalElement = true;
    // The game time in milliseconds that each run of the process is told has passed.
    std::int32_t frame = 0;
};
DeathLog deaths;

class AvatarDeathTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);
        // The services are static and outlive the test, so the ones found here are put back in
        // TearDown.
        saved = AvatarDeathProcess::services;
        deaths = DeathLog{};
        AvatarDeathServices& s = AvatarDeathProcess::services;
        // Only switching the lock on is counted; a call that releases it leaves the count alone.
        s.setCastLock = [](bool on) { deaths.castLocks += on ? 1 : 0; };
        s.disableGameView = [] { ++deaths.viewsDisabled; };
        s.hideHud = [] { ++deaths.hudsHidden; };
        s.frameTime = [] { return deaths.frame; };
        s.openJournal = [] {
            ++deaths.journals;
            return deaths.journalElement;
        };
    }
    void TearDown() override
    {
        AvatarDeathProcess::services = saved;
        processTable().setRegistrationEnabled(true);
        initProcessTable();
    }
    AvatarDeathServices saved;
};

} // namespace

// At 1000 ms a frame, nine runs take the 10000 ms down to 1000 with the journal still shut, and
// the tenth opens it. The second pass has openJournal answer false, and the sequence must end all
// the same.
TEST_F(AvatarDeathTest, DeathWaitsTenGameSecondsThenOpensTheJournalAndIsMadeOnce)
{
    for (const bool element : {true, false}) {
        deaths = DeathLog{};
        deaths.journalElement = element;
        std::unique_ptr<AvatarDeathProcess> death(AvatarDeathProcess::startOnce());
        EXPECT_EQ(AvatarDeathProcess::current(), death.get());
        // A second start hands back the running process and must not call the services again,
        // hence the counts of 1 below.
        EXPECT_EQ(AvatarDeathProcess::startOnce(), death.get());
        EXPECT_EQ(deaths.castLocks, 1);
        EXPECT_EQ(deaths.viewsDisabled, 1);
        EXPECT_EQ(deaths.hudsHidden, 1);
        EXPECT_EQ(death->getRunMask(), 0xFFFFFFFFu);
        EXPECT_EQ(death->getProcType(), 0);
        // Time standing still does not count.
        deaths.frame = 0;
        for (int n = 0; n < 100; ++n)
            death->run();
        EXPECT_EQ(death->timeLeft(), 10000);
        deaths.frame = 1000;
        for (int n = 0; n < 9; ++n)
            death->run();
        EXPECT_EQ(deaths.journals, 0);
        EXPECT_FALSE(death->hasFlag(Process::FlagTerminated));
        death->run();
        // With or without the journal's element the sequence ends.
        EXPECT_EQ(deaths.journals, 1);
        EXPECT_EQ(death->timeLeft(), 0);
        EXPECT_TRUE(death->hasFlag(Process::FlagTerminated));
        EXPECT_EQ(AvatarDeathProcess::current(), nullptr);
        // Running an ended process must not open the journal a second time.
        death->run();
        EXPECT_EQ(deaths.journals, 1);
    }
}

TEST_F(AvatarDeathTest, ABookOpeningEndsTheDeathSequence)
{
    std::unique_ptr<AvatarDeathProcess> death(AvatarDeathProcess::startOnce());
    AvatarDeathProcess::endCurrent();
    EXPECT_TRUE(death->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(AvatarDeathProcess::current(), nullptr);
    EXPECT_EQ(deaths.journals, 0);
    // A new death may then start one again.
    std::unique_ptr<AvatarDeathProcess> again(AvatarDeathProcess::startOnce());
    EXPECT_NE(again.get(), death.get());
    // Destroying the ended process must leave current() alone, because it already names the newer
    // one.
    death.reset();
    EXPECT_EQ(AvatarDeathProcess::current(), again.get());
}

// The helmet's light: one of its colour and radius on the wearer however often it is put on, gone
// when taken off; nothing without the light manager.
TEST_F(AvatarTorchTest, TheHelmetLightIsPutOnOnceAndTakenOff)
{
    const std::uint32_t row = ItemHandle(bearer).getIndex();
    const auto helmetLight = [&] {
        return lights->findItemLight(row, HelmetLight::red, HelmetLight::green, HelmetLight::blue);
    };
    // Put on twice but taken off once: had the second call added another light, one would remain
    // after the removal.
    setHelmetLight(bearer, true);
    setHelmetLight(bearer, true);
    ASSERT_NE(helmetLight(), nullptr);
    EXPECT_EQ(helmetLight()->getRadius(), HelmetLight::radius);
    EXPECT_GT(helmetLight()->getOffset().z, 0.0f);
    setHelmetLight(bearer, false);
    EXPECT_EQ(helmetLight(), nullptr) << "a second light of the colour was left";
    // The global is taken away just for the one call, which must do nothing without it, and put
    // back before the lookup.
    LightManager* kept = lightManager;
    lightManager = nullptr;
    setHelmetLight(bearer, true);
    lightManager = kept;
    EXPECT_EQ(helmetLight(), nullptr);
}
