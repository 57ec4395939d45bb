// Spells in a saved game: their records come back through the process factory and the magic
// manager's list finds them again; Armageddon keeps the game from being saved while it runs. The
// infernal armour reaches the wearer's movement through the game's binding.

#include "tests/shell/SaveGameFixture.h"

#include "magic/MagicManager.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellDouse.h"
#include "magic/spells/SpellIgnite.h"
#include "magic/spells/SpellInfernalArmor.h"
#include "magic/spells/SpellTimeStop.h"
#include "creatures/HumanoidMoveCon.h"
#include "creatures/Movesys.h"

#include <cstring>

using namespace savetest;

namespace {

// Ignite and Douse cast by the avatar on a torch, held before their first run as spells waiting in
// a queue are; their pids.
std::vector<int> holdTwoSpellsOnATorch(Item* avatar)
{
    MapItemStore* store = gameApp->currentMap->itemStore();
    store->savePools(false);
    store->createItem(2066, 0, 7200, 10100, 0, 0);
    Item* torch = store->placeItem(7200, 10100, 1942, nullptr);
    std::vector<int> pids;
    for (Spell* spell : {static_cast<Spell*>(new SpellIgnite(avatar, torch, 0, -1, 0)),
                         static_cast<Spell*>(new SpellDouse(avatar, torch, 0, -1, 0))}) {
        spell->suspend();
        pids.push_back(spell->getPid());
    }
    return pids;
}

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
            savedPids = holdTwoSpellsOnATorch(avatar);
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

// A magic record of another version is passed over: the saved spells come back without the
// list, and the blocks after it load.
TEST_F(SaveGameTest, AMagicRecordOfAnotherVersionLeavesTheListEmptyAndTheGameLoads)
{
    std::vector<int> savedPids;
    bool patched = false;
    runGame([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        switch (frame) {
        case 1: {
            if (!avatar || !magicManager) {
                ADD_FAILURE() << "the game made no avatar or magic manager";
                return false;
            }
            savedPids = holdTwoSpellsOnATorch(avatar);
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        case 2: {
            // The record: version 0, count 2, the two pids.
            std::string record(16, '\0');
            const std::uint32_t words[4] = {0, 2, static_cast<std::uint32_t>(savedPids[0]),
                                             static_cast<std::uint32_t>(savedPids[1])};
            std::memcpy(record.data(), words, sizeof words);
            std::string whole = testsupport::readWholeFile(game_.file("testsave.dat"));
            const std::size_t at = whole.find(record);
            patched = at != std::string::npos && whole.find(record, at + 1) == std::string::npos;
            if (!patched) {
                ADD_FAILURE() << "the magic record is not found once in the save";
                return false;
            }
            whole[at] = 7;
            testsupport::writeWholeFile(game_.file("testsave.dat"), whole);
            magicManager->endAllSpells();
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        default:
            EXPECT_TRUE(magicManager->activeSpells().empty());
            for (int pid : savedPids) {
                const Process* spell = getProcess(pid);
                EXPECT_TRUE(spell && !spell->hasFlag(Process::FlagTerminated)) << pid;
            }
            return false;
        }
    });
    EXPECT_TRUE(patched);
    EXPECT_TRUE(fatals().empty());
    EXPECT_TRUE(messages().empty()) << messages().front();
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

// A game loaded while time is stopped starts with time running: the world view animates its
// materials again, every process runs and saving is free.
TEST_F(SaveGameTest, ALoadWhileTimeIsStoppedLetsTheMaterialsMoveAgain)
{
    bool stopped = false;
    runGame([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (frame == 1) {
            if (!avatar || !magicManager || !gameApp->worldView) {
                ADD_FAILURE() << "the game made no avatar, magic manager or world view";
                return false;
            }
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        if (frame == 2) {
            if (!magicManager->castSpell(avatar, SpellTimeStop::SpellNumber, avatar, Spell::InstantCast, -1, 0)) {
                ADD_FAILURE() << "time stop was not cast";
                return false;
            }
            return true;
        }
        if (!stopped) {
            stopped = !gameApp->worldView->stepMaterials;
            if (stopped)
                SaveGameManager::requestQuickLoad(0, 0x20);
            return frame < frameLimit;
        }
        EXPECT_TRUE(gameApp->worldView->stepMaterials) << "the materials stay frozen after the load";
        EXPECT_EQ(getGlobalRunMask(), Process::AllRunMask);
        EXPECT_EQ(SaveGameManager::saveLockCount, 0);
        return false;
    });
    EXPECT_TRUE(stopped) << "time never stopped";
    EXPECT_TRUE(fatals().empty());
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
