// A trigger script run before a save and load, in the game on the sample world: the item the run
// was started on is no hold on the loaded game's item handles, so a run after the load lets go of
// no row it does not hold. Kept past the load, the earlier run's trigger item would release its
// row of the old table in the new one, under whoever holds that row by then, and that holder
// would lose its item (a particle's emitter holding a row so ended up destroying a talking
// object the row had been given to next).

#include "npc/NPCDataManager.h"
#include "shell/SaveGameManager.h"
#include "shell/ScriptTargets.h"
#include "talk/GlobalFlags.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/ItemHandle.h"
#include "world/UsecodeArgs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace {

class TriggerLoadGame : public SampleGame {
protected:
    void TearDown() override
    {
        GlobalFlags::clear();
        SampleGame::TearDown();
    }
};

constexpr int Sign = 6410;      // its use runs a script that sets story flag 497
constexpr int SignFlag = 497;
constexpr int Mushroom = 2081;  // a small item, made to take rows of the handle table

// The sign's script run before the save held a row of the item handle table. After the load, items
// made one after another take the table's free rows until one takes that row; the sign's script run
// again leaves that item's handle naming it.
TEST_F(TriggerLoadGame, ARunAfterALoadLeavesTheRowsOfTheLoadedGameAlone)
{
    enum { Start, Used, Saving, Loading, Loaded, UsedAgain, Done } phase = Start;
    std::uint32_t heldRow = 0;
    std::uint32_t takerRow = 0;
    int takerType = -1;
    ItemHandle taker;
    std::vector<ItemHandle> made;
    testsupport::runGameFrames(
        [&](int frame) {
            Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
            Item* sign = ScriptTargets::nearestShown(Sign);
            if (!ScriptTargets::playerInWorld() || !avatar || !sign)
                return frame < 5000;
            switch (phase) {
            case Start:
                sendUsecodeEvent(sign, usecodeEvent::Use, avatar, 0, 0);
                phase = Used;
                break;
            case Used:
                if (!GlobalFlags::get(SignFlag))
                    break;
                heldRow = triggerSystem->registers().triggerItem.getIndex();
                SaveGameManager::requestQuickSave(0, 0x20);
                phase = Saving;
                break;
            case Saving:
                if (SaveGameManager::quickSavePending)
                    break;
                SaveGameManager::requestQuickLoad(0, 0x20);
                phase = Loading;
                break;
            case Loading:
                if (SaveGameManager::loadPending)
                    break;
                phase = Loaded;
                [[fallthrough]];
            case Loaded: {
                const WorldPoint above(avatar->getWorldPosition().x, avatar->getWorldPosition().y, 30000);
                for (int n = 0; n < 4096 && !taker.get(); ++n) {
                    ItemHandle item = createItemOfType(Mushroom, above, 2);
                    if (!item.get())
                        return false;
                    if (item.getIndex() == heldRow)
                        taker = item;
                    else
                        made.push_back(item);
                }
                GlobalFlags::set(SignFlag, 0);
                sendUsecodeEvent(sign, usecodeEvent::Use, avatar, 0, 0);
                phase = UsedAgain;
                break;
            }
            case UsedAgain:
                if (!GlobalFlags::get(SignFlag))
                    break;
                takerRow = taker.getIndex();
                takerType = taker.get() ? taker.get()->type() : -1;
                if (taker.get())
                    taker.destroy();
                taker.release();
                for (ItemHandle& item : made)
                    item.destroy();
                made.clear();
                phase = Done;
                return false;
            default:
                return false;
            }
            return frame < 5000;
        },
        6000);
    ASSERT_EQ(phase, Done);
    ASSERT_NE(heldRow, 0u) << "the run before the save held no row";
    ASSERT_EQ(takerRow, heldRow) << "no item made after the load took the row";
    EXPECT_EQ(takerType, Mushroom) << "the run after the load released the row of an item it does not hold";
}

} // namespace
