// Spells in a saved game: their records come back through the process factory and the magic
// manager's list finds them again; Armageddon keeps the game from being saved while it runs. The
// infernal armour reaches the wearer's movement through the game's binding.

#include "tests/shell/SaveGameFixture.h"

#include "magic/MagicManager.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellDouse.h"
#include "magic/spells/SpellIgnite.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/Movesys.h"

using namespace savetest;

namespace {

TEST_F(SaveGameTest, WaitingSpellsComeBackWithTheActiveList)
{
    std::vector<int> savedPids;
    runGame([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        switch (frame) {
        case 1: {
            if (!avatar || !magicManager) {
                ADD_FAILURE() << "the game made no avatar or magic manager";
                return false;
            }
            MapItemStore* store = gameApp->currentMap->itemStore();
            store->savePools(false);
            store->createItem(2066, 0, 7200, 10100, 0, 0);
            Item* torch = store->placeItem(7200, 10100, 1942, nullptr);
            // Held before their first run, as spells waiting in a queue are.
            Spell* spells[] = {new SpellIgnite(avatar, torch, 0, -1, 0), new SpellDouse(avatar, torch, 0, -1, 0)};
            for (Spell* spell : spells) {
                spell->suspend();
                savedPids.push_back(spell->getPid());
            }
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        case 2:
            magicManager->endAllSpells();
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        default: {
            std::vector<int> pids;
            std::vector<int> numbers;
            for (const ActiveSpellEntry& entry : magicManager->activeSpells()) {
                pids.push_back(entry.pid);
                numbers.push_back(entry.spellId);
            }
            EXPECT_EQ(pids, savedPids);
            EXPECT_EQ(numbers, (std::vector<int>{SpellIgnite::SpellNumber, SpellDouse::SpellNumber}));
            Process* ignite = savedPids.empty() ? nullptr : getProcess(savedPids[0]);
            EXPECT_TRUE(ignite && ignite->getProcType() == SpellIgnite::ProcType);
            return false;
        }
        }
    });
    EXPECT_TRUE(fatals().empty());
}

TEST_F(SaveGameTest, NoSaveIsWrittenWhileArmageddonRuns)
{
    runGame([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (frame == 1) {
            if (!avatar) {
                ADD_FAILURE() << "the game made no avatar";
                return false;
            }
            // Held, so that it is still running when the save request is served.
            (new SpellArmageddon(avatar, nullptr, 0, -1, 0))->suspend();
            EXPECT_GT(SaveGameManager::saveLockCount, 0);
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        return false;
    });
    EXPECT_FALSE(std::filesystem::exists(game_.file("testsave.dat")));
}

// The game binds the armour's fire walking to the wearer's two-footed stride: the avatar's
// controller is fire-footed while the armour is worn and not once the spell has ended.
TEST_F(SaveGameTest, InfernalArmourMakesTheAvatarFireFootedUntilItEnds)
{
    ASSERT_TRUE(writeAvatarAppearance(game_.path()));
    HumanoidMoveCon* feet = nullptr;
    bool worn = false;
    bool ended = false;
    runGame([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (frame == 1) {
            feet = dynamic_cast<HumanoidMoveCon*>(movementControllerOf(avatar));
            if (!feet || !magicManager) {
                ADD_FAILURE() << "the game made no walking avatar or no magic manager";
                return false;
            }
            EXPECT_FALSE(feet->fireFooted());
            // The test world has no effect types for the cast: the spell starts as the armour goes on.
            (new SpellInfernalArmor(avatar, avatar, Spell::InstantCast, -1, 0))->setResult(1);
            return true;
        }
        if (feet != dynamic_cast<HumanoidMoveCon*>(movementControllerOf(avatar))) {
            ADD_FAILURE() << "the avatar's controller changed";
            return false;
        }
        if (!worn) {
            worn = feet->fireFooted();
            if (worn)
                magicManager->endAllSpells();
            return true;
        }
        ended = !feet->fireFooted();
        return false;
    });
    EXPECT_TRUE(worn) << "the armour never made the avatar fire-footed";
    EXPECT_TRUE(ended) << "the avatar is still fire-footed after the armour's end";
    EXPECT_TRUE(fatals().empty());
}

} // namespace
