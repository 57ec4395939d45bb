// Summon Undead in the game on the sample world, cast through the creatures' own cast path as the
// liche raises its three servants (zombie 206 from the cast flags' high half): each servant's body
// takes a runtime copy of the template record, so the one killed frees its own slot and record
// alone, and the others stay alive on theirs. Summon Daemon cast by the player character: once its
// three effects have played, the daemon stays in the world, charmed to the caster.

#include "core/CrashBox.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "magic/spells/SpellSummonDeamon.h"
#include "npc/CombatSystem.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/DamageInfo.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "tools/SampleTexts.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/Type.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int SummonUndead = 21;
constexpr int Liche = 298;
constexpr int Killed = 1;
constexpr int FrameLimit = 3000;

// The player character starts where a new game does, with mana enough for every summoning and
// charm the tests cast.
class SummonGame : public SampleGame {
protected:
    void SetUp() override
    {
        SampleGame::SetUp();
        ASSERT_FALSE(HasFatalFailure());
        startAtNewGamePlace(600, "CurrentMana=2000\r\nMaxMana=2000\r\n");
    }
};

// The live spell process of that number, or null.
Spell* liveSpell(int number)
{
    for (Process* p = firstProcess(-1); p; p = nextProcess())
        if (auto* spell = dynamic_cast<Spell*>(p); spell && !spell->hasFlag(Process::FlagTerminated)
                                                 && spell->getSpellId() == number)
            return spell;
    return nullptr;
}

TEST_F(SummonGame, ASummonedDaemonStaysInTheWorldAndIsCharmedToTheCaster)
{
    // Cast flags 1: the summoning is paid; the charm after it is paid from the caster's mana.
    useScript("0 cast 31 1 6155 10525\n");
    bool charmCast = false;
    const LogSink previous = setLogSink([&](const char* text) {
        charmCast = charmCast || std::strcmp(text, "cast spell 17 by 0: started") == 0;
    });
    ItemHandle daemon;
    bool summoned = false, daemonStays = false;
    testsupport::runGameFrames([&](int) {
        if (Spell* summoning = liveSpell(SpellSummonDeamon::SpellNumber)) {
            if (auto* s = dynamic_cast<SpellSummonDeamon*>(summoning); s && s->getSummonedDaemon().get())
                daemon = s->getSummonedDaemon();
            summoned = true;
            return true;
        }
        if (!summoned)
            return true;
        // The daemon's body is a runtime copy of its template record (184).
        daemonStays = Item::isLive(daemon.get());
        return false;
    }, FrameLimit);
    setLogSink(previous);
    ASSERT_TRUE(summoned) << "no summoning";
    EXPECT_TRUE(daemonStays) << "the daemon went with its spell";
    EXPECT_TRUE(charmCast) << "the daemon was not charmed to the caster";
}

TEST_F(SummonGame, EachServantHasItsOwnRecordAndADeathFreesOnlyItsSlot)
{
    // The charm that follows each summoning hangs its glow on the head bone the sample texts name.
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    ASSERT_TRUE(texts.write(game_.path(), error)) << error;

    // The liche's slots are read while the game runs: its end clears the tables.
    std::unique_ptr<LicheCombatant> liche;
    std::vector<int> records;
    int slotsFullBefore = 0, slotWhenGone = -2;
    bool killedDown = false, othersAlive = false, templateAlive = false, recordFreed = false;
    std::string problem;
    const auto finish = [&](const std::string& why) {
        problem = why;
        liche.reset();
        return false;
    };
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        if (!avatar || frame < 10)
            return frame < FrameLimit;
        if (frame >= FrameLimit)
            return finish("out of frames");
        if (!liche)
            liche = std::make_unique<LicheCombatant>(Liche);
        const bool summoning = CreatureSpellCaster::isSpellActive(SummonUndead, avatar);
        std::size_t made = 0;
        while (made < liche->summons.size() && liche->summons[made].get())
            ++made;
        if (records.empty() && made < liche->summons.size()) {
            // One summoning after the other, each at the spot of a marker, as the liche casts: side
            // by side, so that none stands between another and the avatar.
            if (summoning)
                return true;
            WorldPoint at = avatar->getWorldPosition();
            at.x += 300;
            at.y += 150 * (static_cast<std::int32_t>(made) - 1);
            ItemHandle marker = createItemOfType(LicheCombatant::MarkerType, at, 0x400);
            const CreatureCast cast =
                CreatureSpellCaster::castSpell(avatar, SummonUndead, marker.get(),
                                               static_cast<std::uint32_t>(LicheCombatant::ServantNpc) << 16, -1, 0);
            if (!cast.created.get())
                return finish("summoning " + std::to_string(made) + (cast.spell ? " made no creature" : " refused"));
            liche->summons[made] = cast.created;
            return true;
        }
        if (records.empty()) {
            if (summoning)
                return true;
            for (const ItemHandle& servant : liche->summons)
                records.push_back(servant.get()->type());
            slotsFullBefore = liche->freeSummonSlot() == -1;
            DamageInfo blow;
            blow.target = records[Killed];
            blow.amount = 10000;
            if (!combatSystem || !combatSystem->applyDamage(blow))
                return finish("the blow was refused");
            killedDown = npcTable[records[Killed]].hitPoints == 0;
            return true;
        }
        // A zombie falls apart as it dies: its body goes.
        if (Item::isLive(liche->summons[Killed].get()))
            return true;
        slotWhenGone = liche->freeSummonSlot();
        recordFreed = npcTable[records[Killed]].bodyItemOffset == 0;
        othersAlive = true;
        for (std::size_t n = 0; n < records.size(); ++n)
            if (n != Killed)
                othersAlive = othersAlive && liche->summons[n].get() && liche->summons[n].get()->type() == records[n]
                              && !(npcTable[records[n]].flags & NPCFlag::Dead);
        templateAlive = !(npcTable[LicheCombatant::ServantNpc].flags & NPCFlag::Dead);
        return finish("");
    }, FrameLimit + 10);
    ASSERT_TRUE(problem.empty()) << problem;
    ASSERT_EQ(records.size(), 3u);
    for (int record : records) {
        SCOPED_TRACE(record);
        EXPECT_GE(record, NPCDataManager::storedNpcCount) << "a servant sits on a stored record";
        EXPECT_LT(record, NPCDataManager::npcCount);
    }
    EXPECT_EQ(std::set<int>(records.begin(), records.end()).size(), records.size()) << "servants share a record";
    EXPECT_TRUE(slotsFullBefore) << "a slot was free with three servants alive";
    EXPECT_TRUE(killedDown) << "the blow left the servant hit points";
    EXPECT_EQ(slotWhenGone, Killed) << "the free slot once the fallen servant's body is gone";
    EXPECT_TRUE(recordFreed) << "the fallen servant's copy record stays taken";
    EXPECT_TRUE(othersAlive) << "the other servants died with it or lost their records";
    EXPECT_TRUE(templateAlive) << "the template record died";
}

} // namespace
