// Spell: the operations the spell classes share: damage, the early end callback, upkeep, the cast
// animation and pose, and the spell camera.

#include "magic/Spell.h"

#include "magic/MagicManager.h"
#include "magic/SpellEffectStarter.h"
#include "magic/SpellInfo.h"
#include "motion/animation/AnimRequest.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/ArmourTable.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "usecode/ScriptedCamera.h"
#include "talk/ConversationLine.h"
#include "talk/LineTranslation.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cstdint>

namespace {

// While this is null, spellView answers null and startSpellCameraOnTarget returns before making a
// shot.
Spell::ViewSource viewSource = nullptr;

// The most one call pays: the rest of the debt stays in upkeepMs for the next.
constexpr int maxUpkeepPayment = 255;
constexpr int FailureText = 252;

} // namespace

void Spell::setViewSource(ViewSource source)
{
    viewSource = source;
}

bool Spell::hasViewSource() { return viewSource != nullptr; }

WorldView* Spell::spellView()
{
    return viewSource ? viewSource() : nullptr;
}

int Spell::rollDamage() const
{
    return magicManager ? magicManager->rollDamage(spellId, caster.get()) : 0;
}

void Spell::fireEndCallback()
{
    callEndCallback(spellId);
}

// Turns the milliseconds gathered in upkeepMs into whole mana points, charges them, and answers
// whether the caster has mana left. A caster without a mana record or a spell without a table row
// also gives false, which lastingTimeSpent takes as the end of the spell.
bool Spell::payUpkeep()
{
    Item* casterItem = caster.get();
    const NPCRecord* record = MagicManager::manaRecord(casterItem);
    const SpellInfo* row = info();
    if (!record || !row)
        return false;
    float cost = static_cast<float>(upkeepMs) * 0.001f * row->manaPerSecond;
    if (casterItem->type() == 0 && wornArmourSets[3] == 7)
        cost *= 0.25f;
    int mana = record->mana;
    // Smaller debts wait, since spendMana takes whole points. At 0.5 a second, 1500 ms comes to
    // 0.75 and is left to grow; 2500 ms comes to 1.25, so one point is paid, 2000 ms are struck
    // off and 500 ms stay owed.
    if (cost > 1.0f) {
        // The cap also keeps n within the single byte it is cast to on the next line.
        const int n = std::min(static_cast<int>(cost), maxUpkeepPayment);
        mana = magicManager->spendMana(static_cast<std::uint8_t>(n), casterItem);
        // A cost above 1 means manaPerSecond is not zero, so the division holds.
        const auto paidMs = static_cast<std::int64_t>(static_cast<float>(n) / row->manaPerSecond * 1000.0f);
        // The floor at 0 stops float rounding from wrapping the unsigned counter round to a huge
        // debt.
        upkeepMs = static_cast<std::uint32_t>(std::max<std::int64_t>(0, std::int64_t(upkeepMs) - paidMs));
    }
    return mana > 0;
}

// Answers whether the spell should end. For an InstantCast spell upkeepMs is the time elapsed,
// measured against durationMs; for others it is unpaid debt that payUpkeep lowers, and durationMs
// is ignored. Each call adds a frame step, so a second call in one frame would count that frame
// twice.
bool Spell::lastingTimeSpent(std::uint32_t durationMs)
{
    UsecodeWorld* world = usecodeWorld();
    upkeepMs += world ? world->frameStep() : 0;
    return castFlags & InstantCast ? upkeepMs >= durationMs : !payUpkeep();
}

void Spell::showMysteriousFailure(Item* casterItem)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    const auto line = translateLineByNumber(FailureText, "The spell mysteriously failed.");
    world->showItemMessage(casterItem, line ? line->getText() : "The spell mysteriously failed.", 2, true);
}

// On null the process has already been failed, so the caller has only to return.
Item* Spell::casterOrEnd()
{
    Item* item = caster.get();
    if (Item::isLive(item))
        return item;
    fail();
    return nullptr;
}

bool Spell::startEffectAtCaster(int variant)
{
    const int noWords[4] = {-1, -1, -1, -1};
    createdItem = SpellEffectStarter::atItem(spellId, variant, caster.get(), noWords);
    // Tested through the stored handle, so a start that gave null and one that gave a dead item
    // both end the spell.
    if (Item::isLive(createdItem.get()))
        return true;
    fail();
    return false;
}

// Gives -1 for numbers not listed, 28 and 37 to 39 among them; playCastAnimation reads the same
// value as no animation chosen yet.
int Spell::defaultCastAnimation(int spell)
{
    switch (spell) {
    case 1: case 15: case 17: case 23: case 47: return 964;
    case 2: return 986;
    case 3: case 4: return 987;
    case 5: case 7: case 8: case 11: case 12: case 14: case 16: case 18: case 19: case 22: case 26: case 29:
    case 30: case 40: return 422;
    case 6: return 869;
    case 9: case 20: return 963;
    case 10: return 424;
    case 13: case 27: case 34: case 36: case 46: return 954;
    case 21: case 25: case 32: case 45: return 870;
    case 24: return 423;
    case 31: case 43: return 425;
    case 33: return 871;
    case 35: return 1114;
    default: return -1;
    }
}

bool Spell::playCastAnimation()
{
    Item* casterItem = caster.get();
    if (!Item::isLive(casterItem) || casterItem->type() >= 512 || spellId < 1 || spellId > 47)
        return false;
    // The choice is written back because holdCastPose later changes the flags of this same
    // animation.
    if (castAnimation == -1)
        castAnimation = defaultCastAnimation(spellId);
    QOAnimCon* animation = animControllerOf(casterItem);
    if (!animation)
        return false;
    AnimRequest request;
    request.animationId = castAnimation;
    request.restart = 1;
    // The callbacks name the spell by process id rather than by pointer, so the request holds no
    // address that could outlive the spell.
    request.callbacks[CallbackContact] = {CastContactCallback, pid, 0};
    request.callbacks[CallbackAnimEnd] = {CastAnimationEndCallback, pid, 0};
    return animation->transitionToAnimation(request);
}

void Spell::holdCastPose()
{
    Item* casterItem = caster.get();
    if ((castFlags & NoCastPose) || !Item::isLive(casterItem) || !(casterItem->flags() & Item::flagShown))
        return;
    if (QOAnimCon* animation = animControllerOf(casterItem))
        animation->changeFlags(castAnimation, 0, 1);
}

void Spell::startSpellCameraOnTarget(Item* item)
{
    Item* casterItem = caster.get();
    if (!Item::isLive(casterItem) || casterItem->type() != 0 || (combatSystem && combatSystem->isAvatarInCombat()))
        return;
    WorldView* view = spellView();
    UsecodeWorld* world = usecodeWorld();
    if (!view || !world || !Item::isLive(item))
        return;
    cameraMode = 1;
    // For a target of type 0 the shot keeps the centre the view already has; any other item is
    // centred on its world position.
    Vector3 centre = item->type() == 0 ? view->target() : Vector3::fromPosition(world->position(item));
    // Yaw, pitch and distance come from the current view. The spell keeps a raw pointer to the
    // shot, which stopSpellCamera has to release.
    spellCamera = new ScriptedCamera(view, static_cast<int>(centre.x), static_cast<int>(centre.y),
                                     static_cast<int>(centre.z), view->yaw(), view->pitch(),
                                     static_cast<float>(view->getCameraDistance()), 1000, 0, item);
    spellCamera->setMode(ScriptedCamera::Orbit, spellId == 24 ? 7.5f : 20.0f);
}

void Spell::stopSpellCamera()
{
    // A shot that ended on its own is no longer the running one.
    if (spellCamera && ScriptedCamera::running() == spellCamera) {
        spellCamera->finish();
        spellCamera->clear();
        delete spellCamera;
    }
    spellCamera = nullptr;
}
