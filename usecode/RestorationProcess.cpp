/*
 * Spreads a restoration over two runs, with state_ telling whether the effect has been started.
 * The patient is looked up afresh each run, since it may be gone by the second.
 */
#include "usecode/RestorationProcess.h"

#include "effects/WorldEffects.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>

// Without a world the patient stays empty and the first run ends the process.
RestorationProcess::RestorationProcess(Item* giver) : giver_(giver)
{
    procType = 0;
    if (UsecodeWorld* world = usecodeWorld())
        patient_ = ItemHandle(world->avatar());
}

RestorationProcess::~RestorationProcess()
{
    giver_.release();
    patient_.release();
}

void RestorationProcess::run()
{
    Item* patient = patient_.get();
    if (!Item::isLive(patient)) {
        fail();
        return;
    }
    if (state_ == 0) {
        const int none[4] = {-1, -1, -1, -1};
        if (!createSpellEffectAtItem(effectNumber, 2, patient, none)) {
            fail();
            return;
        }
        state_ = 1;
        return;
    }
    if (NPCRecord* record = getNpcRecord(patient->type())) {
        // The lower limit counts: maxMana 30 with baseMaxMana 25 gives 25.
        record->mana = std::min(record->maxMana, record->baseMaxMana);
        record->heal(record->maxHitPoints - record->hitPoints);
    }
    // Poison is cured apart from the record, and only for a patient that has a combatant.
    if (combatSystem) {
        if (Combatant* combatant = combatSystem->getCombatant(patient->type()))
            combatSystem->curePoison(*combatant);
    }
    fail();
}
