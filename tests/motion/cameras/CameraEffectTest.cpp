#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/cameras/PoisonCamCon.h"
#include "motion/cameras/UnderwaterCamCon.h"
#include "scene/ScreenOverlay.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/ItemHandleStore.h"
#include "world/ItemHandleTable.h"

namespace {

class OneItemStore : public ItemHandleStore {
public:
    int getMapNumber() const override { return 3; }
    std::uint32_t getHandleRow(const Item*) const override { return row; }
    void setHandleRow(Item*, std::uint32_t r) override { row = r; }
    std::int32_t getItemPosition(const Item*) const override { return 0; }
    Item* getItemAtPosition(std::int32_t) const override { return nullptr; }
    std::uint32_t row = 0;
};

struct Game {
    WorldView view;
    ScreenOverlay overlay;
    ItemHandle avatar;
    bool poisoned = true;
    bool hasView = true;
    std::uint32_t now = 1000;
};
Game* game = nullptr;

class CameraEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        setProcessRegistrationEnabled(false);
        ItemHandleTable::destroy();
        ItemHandleTable::init();
        std::memset(itemBytes, 0, sizeof itemBytes);
        const std::uint32_t row = ItemHandleTable::acquireInStore(Item::at(itemBytes), &store);
        state.avatar.load(row);
        ItemHandleTable::release(row);
        state.view.setScreenSize(640, 480, 16);
        game = &state;
        CameraEffectHooks& hooks = CameraEffectHooks::get();
        hooks.gameView = [] { return game->hasView ? &game->view : nullptr; };
        hooks.avatar = [] { return game->avatar; };
        hooks.poisoned = [] { return game->poisoned; };
        hooks.overlay = [](WorldView&, int index) { return index == PoisonCamCon::Overlay ? &game->overlay : nullptr; };
        hooks.now = [] { return game->now; };
    }
    void TearDown() override
    {
        CameraEffectHooks::get() = CameraEffectHooks();
        state.avatar.release();
        ItemHandleTable::destroy();
        setProcessRegistrationEnabled(true);
        game = nullptr;
    }
    // Runs the process every 100 ms for ms.
    template <typename P>
    void runFor(P& process, int ms)
    {
        for (int t = 0; t < ms; t += 100) {
            state.now += 100;
            process.run();
        }
    }

    OneItemStore store;
    alignas(8) std::uint8_t itemBytes[64];
    Game state;
};

TEST_F(CameraEffectTest, PoisonTintRisesHoldsAndFades)
{
    auto tint = std::make_unique<PoisonCamCon>();
    EXPECT_EQ(PoisonCamCon::current(), tint.get());
    EXPECT_TRUE(state.overlay.isVisible());
    runFor(*tint, 1000);
    EXPECT_NEAR(tint->centreAlpha(), 16.0f * 0.9f, 0.01f); // the first run only takes the avatar
    runFor(*tint, 1200);
    EXPECT_EQ(tint->centreAlpha(), 32.0f);
    EXPECT_EQ(tint->cornerAlpha(), 128.0f);
    EXPECT_FALSE(tint->rising());

    state.poisoned = false;
    runFor(*tint, 1000);
    EXPECT_TRUE(tint->ending());
    EXPECT_NEAR(tint->cornerAlpha(), 64.0f, 0.01f);

    // Poisoned again while fading: a new one takes over and rises from the current alphas.
    state.poisoned = true;
    auto again = std::make_unique<PoisonCamCon>();
    EXPECT_TRUE(tint->hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(again->rising());
    EXPECT_NEAR(again->cornerAlpha(), 64.0f, 0.01f);
    tint.reset();
    EXPECT_TRUE(state.overlay.isVisible());
    runFor(*again, 500);
    EXPECT_NEAR(again->cornerAlpha(), 96.0f, 0.01f);

    state.poisoned = false;
    runFor(*again, 2000);
    EXPECT_TRUE(again->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(again->cornerAlpha(), 0.0f);
    again.reset();
    EXPECT_FALSE(state.overlay.isVisible());
    EXPECT_EQ(PoisonCamCon::current(), nullptr);
}

TEST_F(CameraEffectTest, PoisonWithoutViewEndsOnItsFirstRunWithoutPoison)
{
    state.hasView = false;
    state.poisoned = false;
    PoisonCamCon tint;
    tint.run(); // takes the avatar
    tint.run();
    EXPECT_TRUE(tint.hasFlag(Process::FlagTerminated));
}

TEST_F(CameraEffectTest, PoisonRecordRoundTripsAndOlderVersionsLoad)
{
    PoisonCamCon tint;
    runFor(tint, 600);
    state.now += 40; // the age of the last tick is kept
    std::FILE* file = std::tmpfile();
    ASSERT_EQ(tint.save(file), 1);
    std::rewind(file);
    std::unique_ptr<PoisonCamCon> loaded(PoisonCamCon::makeForLoad());
    state.now += 5000;
    ASSERT_EQ(loaded->load(file), 1);
    EXPECT_EQ(loaded->centreAlpha(), tint.centreAlpha());
    EXPECT_EQ(loaded->cornerAlpha(), tint.cornerAlpha());
    EXPECT_TRUE(loaded->rising());
    loaded->postLoad();
    EXPECT_EQ(PoisonCamCon::current(), loaded.get());
    state.now += 60;
    loaded->run();
    EXPECT_NEAR(loaded->cornerAlpha(), tint.cornerAlpha() + 128.0f * 0.05f, 0.01f);

    // Version 1.2 drops nine words after the handle; an unknown version is refused.
    std::rewind(file);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(std::ftell(file) + 200));
    std::fclose(file);
    for (float version : {1.2f, 1.5f}) {
        std::FILE* old = std::tmpfile();
        PoisonCamCon source;
        std::FILE* scratch = std::tmpfile();
        ASSERT_EQ(source.save(scratch), 1);
        const long end = std::ftell(scratch);
        std::rewind(scratch);
        ASSERT_EQ(std::fread(bytes.data(), 1, static_cast<std::size_t>(end), scratch), static_cast<std::size_t>(end));
        std::fclose(scratch);
        std::memcpy(bytes.data(), &version, 4);
        const long prefix = end - 14; // through the handle
        std::fwrite(bytes.data(), 1, static_cast<std::size_t>(prefix), old);
        const std::uint32_t words[9] = {};
        std::fwrite(words, 4, 9, old);
        const unsigned char flags[2] = {1, 0};
        std::fwrite(flags, 1, 2, old);
        std::rewind(old);
        std::unique_ptr<PoisonCamCon> reader(PoisonCamCon::makeForLoad());
        EXPECT_EQ(reader->load(old), version == 1.2f ? 1 : 0) << version;
        if (version == 1.2f) {
            EXPECT_TRUE(reader->ending());
            EXPECT_EQ(std::fgetc(old), EOF);
        }
        std::fclose(old);
    }
}

TEST_F(CameraEffectTest, UnderwaterSwayPeaksAfter1250MsAndEndRestores)
{
    state.view.setFieldOfView(60.0f, 50.0f);
    auto sway = std::make_unique<UnderwaterCamCon>();
    state.now += 1250;
    sway->run();
    EXPECT_NEAR(state.view.fovX(), 63.0f, 0.001f);
    EXPECT_NEAR(state.view.fovY(), 50.0f + 2.0f * std::sin(1250.0f * 0.0020944f), 0.001f);

    // Paused time does not count.
    sway->pause();
    state.now += 5000;
    sway->run();
    sway->resume();
    state.now += 1250;
    sway->run();
    EXPECT_NEAR(sway->phaseA(), 3.14159f, 0.001f);

    std::FILE* file = std::tmpfile();
    ASSERT_EQ(sway->save(file), 1);
    std::rewind(file);
    std::unique_ptr<UnderwaterCamCon> loaded(UnderwaterCamCon::makeForLoad());
    ASSERT_EQ(loaded->load(file), 1);
    EXPECT_EQ(loaded->phaseA(), sway->phaseA());
    std::fclose(file);

    sway->end();
    EXPECT_EQ(state.view.fovX(), 60.0f);
    EXPECT_EQ(state.view.fovY(), 50.0f);
}

TEST_F(CameraEffectTest, NewUnderwaterTakesOverAndTheOldOneStops)
{
    auto first = std::make_unique<UnderwaterCamCon>();
    state.now += 500;
    first->run();
    auto second = std::make_unique<UnderwaterCamCon>();
    EXPECT_TRUE(first->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(second->phaseA(), first->phaseA());
    EXPECT_EQ(UnderwaterCamCon::current(), second.get());
    first.reset();
    EXPECT_EQ(UnderwaterCamCon::current(), second.get());
}

} // namespace
