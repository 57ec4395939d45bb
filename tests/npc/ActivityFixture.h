#pragma once
// NPCs whose bodies stand shown on map 5 (the current map) with the stand-in activity world: a
// frame step and a clock the test sets, and the talk events, walks, turns and combat holds the
// activities ask for, recorded.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "npc/ActivityWorld.h"
#include "tests/npc/NpcWorld.h"
#include "tests/support/StandInActivityWorld.h"
#include "world/Item.h"

class ActivityFixture : public NpcWorld {
public:
    static constexpr int Smith = 40;
    static constexpr int Baker = 41;

protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        initProcessTable();
        testsupport::StandInActivityWorld::install(Loaded);
        for (int npc : {Smith, Baker})
            ASSERT_TRUE(placeNpc(npc, 2000 + 100 * (npc - Smith), 3000, 0));
        npcs->onMapLoaded(*map);
        for (int npc : {Smith, Baker}) {
            Item* item = npcs->liveItem(npc);
            ASSERT_NE(item, nullptr);
            item->setFlags((item->flags() | Item::flagShown) & ~Item::flagDormant);
            npcTable[npc].hitPoints = npcTable[npc].maxHitPoints = 20;
        }
        // The avatar stands far away on the same map.
        npcTable[0].mapNumber = Loaded;
        npcTable[0].positionX = 20000;
        npcTable[0].positionY = 20000;
    }

    void TearDown() override
    {
        killAllProcesses();
        initProcessTable();
        ActivityWorld::get() = ActivityWorld{};
        NpcWorld::TearDown();
    }

    // The first live process of the procType, or null.
    template <class T = Process>
    static T* findProcess(int procType)
    {
        for (Process* p = firstProcess(1); p; p = nextProcess())
            if (p->getProcType() == procType && !p->hasFlag(Process::FlagTerminated))
                return dynamic_cast<T*>(p);
        return nullptr;
    }

    static void setMinute(int minute) { activityCalls.timeOfDay = static_cast<std::uint32_t>(minute) * 9000; }
};
