// The player character's torch in the game: a dark oil torch with its fuel, put in the weapon hand,
// is equipped lit (type 575) and lights its bearer with the oil torch's colour while it burns; in
// the deep pond of map 9 the water spends it at the next burn step: it turns back into the dark
// torch, its light goes and its process ends.

#include "core/ProcessTable.h"
#include "npc/AvatarTorch.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/LightManager.h"
#include "shell/GameSettings.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

namespace {

constexpr int DarkTorch = 574;
constexpr int LitTorch = 575;
constexpr int WeaponHand = 0;

std::uint32_t torchClock = 0;

class AvatarTorchGame : public SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        torchClock = 1'000'000;
        AvatarTorch::tickCount = [] { return torchClock; };
    }

    void TearDown() override
    {
        AvatarTorch::tickCount = nullptr;
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "0");
        SampleGame::TearDown();
    }

    void startFrom(const char* file)
    {
        std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", file);
    }

    // Once the player character stands in the world, puts a dark torch with a full burn into its
    // weapon hand; then calls watch each frame (the torch's clock half a second on each time)
    // until it answers false.
    void lightTorchThen(const std::function<bool(Item* avatar, NPCRecord& record)>& watch)
    {
        bool lit = false;
        testsupport::runGameFrames([&](int frame) {
            Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
            NPCRecord* record = getNpcRecord(0);
            if (!avatar || !record || frame < 5)
                return true;
            if (!lit) {
                lit = true;
                ItemHandle torch = createItemOfType(DarkTorch, avatar->getWorldPosition(), 0);
                if (!torch.get()) {
                    ADD_FAILURE() << "no torch made";
                    return false;
                }
                torch.get()->setProperty(AvatarTorch::BurnProperty, 600);
                record->equipItem(WeaponHand, torch.get());
                return true;
            }
            torchClock += AvatarTorch::StepMs;
            return watch(avatar, *record);
        }, 3000);
    }
};

int torchProcesses()
{
    int n = 0;
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        n += p->getProcType() == AvatarTorch::ProcType ? 1 : 0;
    return n;
}

const LightSource* oilTorchLight(Item* bearer)
{
    return lightManager ? lightManager->findItemLight(ItemHandle(bearer).getIndex(), 255, 180, 90) : nullptr;
}

TEST_F(AvatarTorchGame, ATorchInTheHandBurnsLitAndLightsItsBearer)
{
    int equippedType = -1, processes = -1, burnLeft = -1, frames = 0;
    bool lightFound = false;
    lightTorchThen([&](Item* avatar, NPCRecord& record) {
        const Item* torch = record.getEquipped(WeaponHand);
        equippedType = torch ? torch->type() : -1;
        burnLeft = torch ? torch->getProperty(AvatarTorch::BurnProperty) : -1;
        processes = torchProcesses();
        lightFound = oilTorchLight(avatar) != nullptr;
        return ++frames < 10;
    });
    EXPECT_EQ(equippedType, LitTorch);
    EXPECT_EQ(processes, 1);
    EXPECT_TRUE(lightFound) << "no light of the oil torch's colour on the bearer";
    // Ten burn steps of half a second each have passed: about five seconds burnt.
    EXPECT_GE(burnLeft, 594);
    EXPECT_LE(burnLeft, 596);
}

TEST_F(AvatarTorchGame, TheDeepPondSpendsTheTorchAtTheNextBurnStep)
{
    startFrom("sample-pond.ini");
    int equippedType = -1, processes = -1, frames = 0;
    bool lightFound = true;
    lightTorchThen([&](Item* avatar, NPCRecord& record) {
        const Item* torch = record.getEquipped(WeaponHand);
        equippedType = torch ? torch->type() : -1;
        processes = torchProcesses();
        lightFound = oilTorchLight(avatar) != nullptr;
        return processes != 0 && ++frames < 20;
    });
    EXPECT_EQ(processes, 0) << "the torch still burns in the water";
    EXPECT_EQ(equippedType, DarkTorch);
    EXPECT_FALSE(lightFound);
}

} // namespace
