// The combat keys: "target_lock" and "get_target_lock" act on a press (a held key's repeats too),
// "enter_combat" only on a first press of an avatar that stands on its feet under its controller.

#include "shell/CombatKeyCommands.h"

#include "Gumps/GumpEvent.h"
#include "core/CrashBox.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/NPCRecord.h"

#include <gtest/gtest.h>

namespace {

GumpEvent key(std::uint32_t modifiers)
{
    GumpEvent event{};
    event.modifiers = modifiers;
    return event;
}

TEST(CombatKeyCommands, LockKeysActOnPressesAndEnterCombatNeedsTheAvatarsController)
{
    resetNpcTable();
    const LogSink previous = setLogSink([](const char*) {});
    CombatSystem combat;
    for (int npc : {0, 5, 6}) {
        npcTable[npc].hitPoints = 10;
        npcTable[npc].sightRange = 1000;
        npcTable[npc].positionX = npc * 100;
        combat.addCombatant(npc);
    }
    const GumpEvent release = key(0);
    const GumpEvent press = key(GumpEvent::Press);
    const GumpEvent repeat = key(GumpEvent::Press | GumpEvent::Repeat);

    EXPECT_EQ(enterCombatCommand(&press), 0) << "an avatar without a controller cannot draw";
    combat.toggleAvatarWeapon();
    EXPECT_EQ(targetLockCommand(&release), 0);
    EXPECT_EQ(combat.targetIndex, -1);
    EXPECT_EQ(targetLockCommand(&press), 1);
    EXPECT_EQ(combat.targetIndex, 5);
    EXPECT_EQ(getTargetLockCommand(&repeat), 1);
    EXPECT_EQ(combat.targetIndex, 6);
    EXPECT_EQ(targetLockCommand(&press), 1);
    EXPECT_EQ(combat.targetLocked, 0) << "the key switches an open lock off";
    EXPECT_EQ(enterCombatCommand(&repeat), 0);
    EXPECT_EQ(enterCombatCommand(nullptr), 0);
    combat.reset();
    setLogSink(previous);
    resetNpcTable();
}

} // namespace
