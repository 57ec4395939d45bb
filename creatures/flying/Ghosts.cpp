/*
 * Sets up a roaming ghost and a fiercer night ghost on top of the shared flying combatant. The
 * night ghost's attack runs its own checks about once a second: it gives up homing on a lit target
 * and now and then starts a glow show. startShowing attaches the glow and starts the clock, then
 * combatStep drives fadeStep, which swells the glow, signals nearby items at the peak and fades it
 * out. The phases live in fadeFlags and are timed from fadeStart, so both must change together.
 */
#include "creatures/flying/Ghosts.h"

#include "core/TickCount.h"
#include "core/Random.h"
#include "creatures/CreatureMoveCon.h"
#include "effects/WeatherSystem.h"
#include "motion/animation/QOAnimCon.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/LightManager.h"
#include "world/Item.h"
#include "world/ItemSearch.h"
#include "world/ItemServices.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace {

constexpr std::int32_t NightFrom = 66600;
constexpr std::int32_t DayLength = 86400;
constexpr std::int32_t DawnAt = 19800;
constexpr int DarkLight = 59;
constexpr float SignalRadius = 750.0f;
constexpr int TriggerSignalEvent = 2;
constexpr int DouseSignal = 1; // the lights' douse code (0 would toggle: light the dark ones)
constexpr std::uint32_t GlowNodeFlag = 0x8;

// Usecode event 2 with the douse code to every item of the type within the radius of the point.
void signalItemsOfType(int type, const Vector3& centre, float radius)
{
    ItemServices& services = ItemServices::get();
    if (!services.dispatchEvent)
        return;
    std::vector<Item*> found(512, nullptr);
    const int count = collectItemsOfType(found.data(), static_cast<int>(found.size()), WorldPoint(centre),
                                         static_cast<std::int32_t>(radius), type, 3);
    for (int i = 0; i < count; ++i) {
        const WorldPoint p = found[static_cast<std::size_t>(i)]->getWorldPosition();
        const Vector3 at(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        // The search took a whole-number radius, so the true distance is tested again here; an
        // item outside the sphere gets no event.
        if ((at - centre).length() <= radius)
            services.dispatchEvent(found[static_cast<std::size_t>(i)], TriggerSignalEvent, nullptr, DouseSignal);
    }
}

} // namespace

GhostCombatant::GhostCombatant(int npc) : FlyingCombatant(npc)
{
    flightOptions = StrikesOnCollision | HangsBelowPerch | LeavesRemains;
    drivesCombatMusic = 0;
    flightFlags &= ~BreaksOff;
    startleState = Roam;
    strikeKind = 26;
    perchType = 3666;
    roamRadius = static_cast<float>(record().sightRange);
    attackAnimation = 591;
    attackSpeed = 2.0f;
    afterTakeOffIdle = 505;
    perchedAnimation = 594;
    perchedStartFrame = 833;
    landingAnimation = 592;
    takeOffAnimation = 595;
    hurtAnimation = 589;
    stateTimeMin = 16000;
    stateTimeMax = 40000;
    headingTimeMin = 500;
    headingTimeMax = 1500;
    pitchRange = 70;
    alertDistance = 200.0f;
}

NightGhostCombatant::NightGhostCombatant(int npc) : GhostCombatant(npc)
{
    // This assignment replaces the options set by the base constructor, so the three shared ones
    // are repeated and only LeavesPool is new.
    flightOptions = StrikesOnCollision | HangsBelowPerch | LeavesRemains | LeavesPool;
    flightState = AttackRun;
    startleState = AttackRun;
    strikeKind = 27;
    pitchRange = 40;
    reach_ = 0.5f * bodyRadius();
}

NightGhostCombatant::~NightGhostCombatant()
{
    // The glow hangs on the body's element, so it is taken off here rather than left behind when
    // the combatant goes.
    removeGlow();
}

bool NightGhostCombatant::isNightTime()
{
    // Night wraps past midnight, hence two ranges joined by "or": 70000 and 3600 are night, 43200
    // is not. A nonzero underground value makes it night at any hour.
    const std::int32_t t = weatherSystem.timeOfDay;
    return (t > NightFrom && t <= DayLength) || t < DawnAt || weatherSystem.underground != 0;
}

int NightGhostCombatant::darknessAtTarget()
{
    // The result is brightness, so a low value means dark. A missing target, body or light
    // manager, or a refused decideAction, gives 255, which isDarkAtTarget treats as lit.
    Combatant* foe = target != -1 && combatSystem ? combatSystem->getCombatant(target) : nullptr;
    Item* body = foe ? foe->bodyItem() : nullptr;
    if (!body || !decideAction(true, true) || !lightManager)
        return 255;
    const Element* model = body->getElement();
    Vector3 at = itemPosition(*body);
    // The light is sampled at 70 percent of the target's height, not at its feet; the combatant's
    // body height stands in when there is no model.
    at.z += 0.7f * (model ? model->cylinderHeight : foe->bodyHeight());
    float colour[3] = {0.0f, 0.0f, 0.0f}, highlight[3] = {0.0f, 0.0f, 0.0f};
    lightManager->computeLightAt(at, 100.0f, colour, highlight);
    // Red counts half but the sum is still divided by three. A grey of 60 gives 150 / 3 = 50,
    // which passes as dark; a grey of 72 gives 60, which is just too bright.
    return static_cast<int>((colour[0] * 0.5f + colour[1] + colour[2]) / 3.0f);
}

bool NightGhostCombatant::isDarkAtTarget()
{
    return darknessAtTarget() <= DarkLight && isNightTime();
}

int NightGhostCombatant::chooseNextState()
{
    // The current state plays no part: roughly one choice in five is to perch, the rest are attack
    // runs.
    return randomInRange(0, 100) <= 19 ? int{Perch} : int{AttackRun};
}

void NightGhostCombatant::attack()
{
    FlyingCombatant::attack();
    // The base attack has already run, so this gate holds back only the darkness check and the
    // glow, at most once per 1000 ms and not after a knock-down.
    if ((flightFlags & KnockedDown) || !tickReached(now(), nextDarknessCheck))
        return;
    nextDarknessCheck = now() + 1000;
    if ((flightFlags & Homing) && !isDarkAtTarget()) {
        pickHeading(false);
        flightFlags &= ~Homing;
        // Leaving the homing run also puts the controller's turn rates back.
        if (CreatureMoveCon* c = creatureController())
            c->restoreTurnRates();
    }
    // About one check in six starts a show; the Showing flag keeps a second one from starting over
    // a running one.
    if (randomInRange(0, 5) == 1 && !(fadeFlags & Showing) && isNightTime())
        startShowing();
}

void NightGhostCombatant::onDamaged(Combatant* attacker, int hitDirection, int amount, int value, int kind, int bleed)
{
    const NPCRecord& self = record();
    // Whole-number division rounds down: 30 of 121 points is 24 percent and knocks the ghost down,
    // 30 of 120 is 25 and does not. A maximum of zero counts as 0 percent.
    const int percent = self.maxHitPoints ? self.hitPoints * 100 / self.maxHitPoints : 0;
    if (!(flightFlags & KnockedDown) && percent < KnockDownPercent) {
        if (QOMovementCon* c = controller())
            c->setTravelType(QOMovementCon::WALK, false);
        // Once set, the flag keeps later hits from repeating the switch to walking, and attack
        // reads it to skip its extra checks.
        flightFlags |= KnockedDown;
        setFlightState(AttackRun);
    }
    FlyingCombatant::onDamaged(attacker, hitDirection, amount, value, kind, bleed);
}

bool NightGhostCombatant::combatStep(std::uint32_t frameStep)
{
    if (fadeFlags & Showing)
        fadeStep();
    return FlyingCombatant::combatStep(frameStep);
}

void NightGhostCombatant::startShowing()
{
    fadeFlags |= Showing | Swelling;
    Item* body = bodyItem();
    Element* ghost = body ? body->getElement() : nullptr;
    // A glow that is still attached is used again, so there is at most one at a time.
    if (ghost && !glow) {
        std::unique_ptr<Element> made(buildAppearanceElement(GlowAppearance));
        ElementInstance* root = made ? made->root() : nullptr;
        // The node must leave the temporary element before that is destroyed at the end of this
        // block; from here until it is attached, this method owns it and deletes it on failure.
        if (root && made->detachNode(root, true)) {
            root->flags |= GlowNodeFlag;
            root->setPosition(Vector3(0.0f, -5.0f, 0.0f));
            root->setScale(Vector3(1.0f, 1.0f, 1.0f));
            root->setOrientation(Quaternion::identity);
            glowAttachment = ghost->attachAtNode(root, nodeId("HEAD"), 0);
            if (glowAttachment != 0) {
                glow = root;
                ItemHandle(body).rebuildPhysicsBody(true);
                ghost->invalidateNodes();
            } else {
                delete root;
            }
        }
    }
    QOAnimCon* anim = body ? body->getAnimController() : nullptr;
    const std::int32_t frames = anim ? anim->getFrameCount(ShowAnimation) : 0;
    // Clip length at 30 frames a second, in milliseconds: 45 frames give 1500, the same as the
    // fallback for a missing clip.
    fadeLength = frames > 0 ? static_cast<std::uint32_t>(frames * 1000 / 30) : 1500;
    if (playSpecialAnimation(ShowAnimation, 150, 0, 1.0f, -1))
        flightFlags |= SpecialAnimation;
    playCreatureSound(CreatureSound::Reserved2);
    // The clock is set before the first fadeStep, so the glow starts from t near 0 and not from an
    // earlier show's time.
    fadeStart = now();
    fadeStep();
}

void NightGhostCombatant::setGlow(float t, float growth, float alpha)
{
    Item* body = bodyItem();
    Element* ghost = body ? body->getElement() : nullptr;
    if (!ghost)
        return;
    ghost->colour[0] = 1.0f;
    ghost->colour[1] = 1.0f;
    // Only blue is raised, up to about 11 times its normal value at full growth, which tints the
    // whole ghost.
    ghost->colour[2] = 1.0f + 10.0f * growth;
    if (glow) {
        glow->setAlpha(static_cast<int>(alpha * 255.0f), -1);
        glow->setScale(Vector3(t, 1.0f, t));
    }
    ghost->setAlpha(ghost->getAlpha());
}

void NightGhostCombatant::fadeStep()
{
    // Half the fade swells, half fades; a fade of no length ends at once.
    const float half = static_cast<float>(fadeLength) * 0.5f;
    // Each phase runs t from 0 to 1 over half the length: with 1500 ms, 300 ms into a phase gives
    // 300 / 750 = 0.4.
    const float t = half > 0.0f ? static_cast<float>(now() - fadeStart) / half : 2.0f;
    if (fadeFlags & Swelling) {
        // The width grows from 0.1 to about 1.1, where the fading phase picks it up with t + 1.1,
        // so the glow widens without a jump. A late frame can push t past 1, hence the clamp on
        // alpha.
        setGlow(t + 0.1f, t, std::min(t, 1.0f));
        if (t > 1.0f) {
            fadeFlags = (fadeFlags & ~Swelling) | Fading;
            if (Item* body = bodyItem())
                signalItemsOfType(SignalledType, itemPosition(*body), SignalRadius);
            // Restarting the clock gives the fading phase its own run from 0; without it t would
            // already be past 1 and the fade would end on the next step.
            fadeStart = now();
        }
    } else if (fadeFlags & Fading) {
        const float left = std::max(1.0f - t, 0.0f);
        setGlow(t + 1.1f, left, left);
        if (t > 1.0f) {
            // Clearing Showing as well stops combatStep from calling here and lets attack start
            // another show.
            fadeFlags = 0;
            removeGlow();
        }
    }
}

void NightGhostCombatant::removeGlow()
{
    Item* body = bodyItem();
    Element* ghost = body ? body->getElement() : nullptr;
    if (ghost && glow) {
        // The detached chain owns its siblings.
        delete ghost->detachInstance(glowAttachment);
        ItemHandle(body).rebuildPhysicsBody(true);
        ghost->invalidateNodes();
        ghost->colour[0] = ghost->colour[1] = ghost->colour[2] = 1.0f;
    }
    // Both are cleared even when the body is gone and nothing could be detached, so calling this
    // twice does no harm.
    glow = nullptr;
    glowAttachment = 0;
}
