// The giant spider's record: its web's hold, then its state, timers and a web in flight.
#include "creatures/GiantSpiderCombatant.h"

#include "core/SaveFields.h"
#include "core/TickCount.h"
#include "creatures/BeastSupport.h"
#include "npc/CombatSystem.h"
#include "world/Item.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

// Writes the base record, the hold and then the spider's own state in the order in which load and
// loadState read them, so a field added or moved here needs the same change there. The chain stops
// at the first write that fails and returns false.
bool GiantSpiderCombatant::save(std::FILE* stream) const
{
    // One tick serves the whole record. Times are stored as milliseconds left or elapsed, because
    // a raw tick value means nothing after a restart.
    const std::uint32_t now = beast::now();
    const bool holding = has(EnemyIsFrozen) && webPrey != -1;
    const Item* holdingWeb = web.get();
    // The elapsed time is kept if either the prey or the web item is still there, and is 0 when
    // both are gone.
    const std::uint32_t held = holding || holdingWeb ? now - webHoldStart : 0;
    const bool flying = webProjectile.get() != nullptr;
    return Combatant::save(stream) && savefields::writeInt(stream, holdRecordVersion) &&
           savefields::writeInt(stream, holding ? webPrey : -1) && savefields::writeWord(stream, held) &&
           savefields::writeWord(stream, holdingWeb ? web.save() : 0) && savefields::writeInt(stream, state) &&
           savefields::writeWord(stream, flags) && savefields::writeVector(stream, homePosition) && savefields::writeWord(stream, ticksLeft(now, nextDecisionTime)) &&
           savefields::writeWord(stream, ticksLeft(now, actionTime)) &&
           savefields::writeVector(stream, lastEnemyPosition) && savefields::writeFloat(stream, enemyDistance) &&
           savefields::writeInt(stream, lastAnimation) && savefields::writeShort(stream, pendingAnimations) &&
           savefields::writeWord(stream, flying ? webProjectile.save() : 0) &&
           savefields::writeWord(stream, flying ? now - webLaunchTime : 0) && savefields::writeVector(stream, webStart) &&
           savefields::writeVector(stream, webAim) && savefields::writeFloat(stream, webFlightLength) &&
           savefields::writeVector(stream, webDirection);
}

// Reads everything into locals first, so a record cut short changes none of the fields set below.
// load has to settle EnemyIsFrozen beforehand, because the saved flags are merged with it.
bool GiantSpiderCombatant::loadState(std::FILE* stream)
{
    std::int32_t loadedState = Wander, animation = -1;
    std::uint32_t loadedFlags = 0, decisionLeft = 0, actionLeft = 0, flyingRow = 0, flown = 0;
    std::int16_t counted = 0;
    Vector3 home, enemyAt, start, aim, direction;
    float distance = 0.0f, length = 0.0f;
    if (!savefields::readInt(stream, loadedState) || !savefields::readWord(stream, loadedFlags) ||
        !savefields::readVector(stream, home) || !savefields::readWord(stream, decisionLeft) || !savefields::readWord(stream, actionLeft) ||
        !savefields::readVector(stream, enemyAt) || !savefields::readFloat(stream, distance) ||
        !savefields::readInt(stream, animation) || !savefields::readShort(stream, counted) ||
        !savefields::readWord(stream, flyingRow) || !savefields::readWord(stream, flown) ||
        !savefields::readVector(stream, start) || !savefields::readVector(stream, aim) ||
        !savefields::readFloat(stream, length) || !savefields::readVector(stream, direction))
        return false;
    const std::uint32_t now = beast::now();
    state = loadedState >= Wander && loadedState < StateCount ? loadedState : Wander;
    // The hold is the hold record's; a spider without its controller yet starts afresh when it has one.
    flags = (loadedFlags & ~(EnemyIsFrozen | NeedsReset)) | (has(EnemyIsFrozen) ? EnemyIsFrozen : 0u) |
            (controller() ? 0u : NeedsReset);
    // 0 stays 0 and means due at once; 1500 ms left becomes 1500 ms from the present tick.
    nextDecisionTime = decisionLeft == 0 ? 0 : now + decisionLeft;
    actionTime = actionLeft == 0 ? 0 : now + actionLeft;
    homePosition = home;
    lastEnemyPosition = enemyAt;
    enemyDistance = distance;
    lastAnimation = animation;
    pendingAnimations = std::max<std::int16_t>(counted, 0);
    webProjectile = ItemHandle();
    if (flyingRow != 0) {
        webProjectile.load(flyingRow);
        const Item* loaded = webProjectile.get();
        // The handle is emptied unless it leads to a live flying web, so the flight cannot go on
        // with some other item.
        if (!Item::isLive(loaded) || loaded->type() != FlyingWebType)
            webProjectile = ItemHandle();
    }
    // Unsigned wrap does no harm here: with now 1000 and flown 3000, the difference at tick 1500
    // still comes to 3500.
    webLaunchTime = now - flown;
    webStart = start;
    webAim = aim;
    webFlightLength = length;
    webDirection = direction;
    // Only the class settings are taken, so the home just loaded stays. With NeedsReset still set
    // they are left to the full reset.
    if (!has(NeedsReset))
        takeClassSettings();
    return true;
}

bool GiantSpiderCombatant::load(std::FILE* stream)
{
    if (!Combatant::load(stream))
        return false;
    // An older record ends with the base part; reading on would take bytes that belong to whatever
    // follows.
    if (loadedVersion() < firstBaseVersionWithHold)
        return true;
    std::int32_t version = 0, prey = -1;
    std::uint32_t held = 0, row = 0;
    if (!savefields::readInt(stream, version) || version < 1 || version > holdRecordVersion ||
        !savefields::readInt(stream, prey) || !savefields::readWord(stream, held) || !savefields::readWord(stream, row))
        return false;
    webHoldStart = beast::now() - held;
    web = ItemHandle();
    if (row != 0) {
        web.load(row);
        const Item* loaded = web.get();
        if (!Item::isLive(loaded) || loaded->type() != HoldingWebType)
            web = ItemHandle();
    }
    // The hold is cleared first and set again only when the prey's combatant is found, so the flag
    // and webPrey agree.
    drop(EnemyIsFrozen);
    webPrey = -1;
    // The prey's record keeps it frozen; its controllers, woken as its body was bound again, stop.
    if (Combatant* caught = combatSystem && prey >= 0 ? combatSystem->getCombatant(prey) : nullptr) {
        freezeCombatant(caught, true, true);
        webPrey = prey;
        raise(EnemyIsFrozen);
    }
    // Version 1 ends with the hold, which is success. The flag raised above must be in place
    // before loadState merges the flags.
    return version < 2 || loadState(stream);
}
