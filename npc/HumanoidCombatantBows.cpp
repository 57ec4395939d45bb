// Bows: nocking an arrow from the quiver (slot 5) or a pile in the pack, the release markers,
// shooting one or three arrows, the two magic arrows and the blood-price bow.

#include "npc/HumanoidCombatant.h"

#include <algorithm>
#include <cmath>

#include "core/Quaternion.h"
#include "core/Random.h"
#include "effects/WorldEffects.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/DamageInfo.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "world/GoldAndArrows.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"

namespace humanoidcombatantbows {

// Carries a bow shot from nock to flight. onBowContact receives the bow clip's markers: 254 puts
// one arrow, from the quiver or else from a pile in the pack, into the nock slot, and 253 finds an
// aim point and calls shootArrow. That frees the nocked arrow at the release point, may exchange
// it for a magic one, and hands it to launchArrows, which fills an ArrowLaunch for the installed
// launcher. The launcher and the spell payment are namespace pointers shared by all combatants, so
// installing one changes it for everybody.
constexpr int NockMarker = 254;
constexpr int ReleaseMarker = 253;
constexpr int IgnoredMarker = 998;
constexpr int BowReleasedSound = 15;
constexpr int PileTypes[] = {1298, 5651, 5652};
// The items that pay for a fire arrow (attack 2), in the order they are looked for.
constexpr int FireArrowReagents[] = {1676, 968, 1677};
constexpr int FireArrowType = 5687;
constexpr int MagicArrowType = 5686;
constexpr int MagicArrowEffect = 1008;
// The glow that rides on a magic arrow (attack 3) in flight.
constexpr int MagicArrowCompanion = 4562;
constexpr int MagicBowType = 5689;
constexpr int BloodPriceBowType = 5671;
constexpr std::uint32_t BloodDamageType = 256;
constexpr std::uint32_t ItemFlagSolid = 0x2;
constexpr std::uint32_t ModelFlagArrow = 0x40000;
constexpr int CountProperty = 17;
constexpr int KeptPileProperty = 112;

HumanoidCombatant::ArrowLauncher arrowLauncher = nullptr;
// While this is null, attack 3 counts as unpaid: the arrow fizzles and flies as a plain one.
HumanoidCombatant::SpellPayment spellPayment = nullptr;

// The arrow count of a pile: its count property, else its type's nominal size (at least one).
std::uint32_t pileCount(const Item* pile)
{
    std::uint32_t count = getArrowPileCount(pile);
    if (count == 0) {
        const std::int32_t property = pile->getProperty(CountProperty);
        // A zero or negative property counts as unset, and a nominal size of 0 is raised to 1. The
        // result is therefore at least 1, and takeArrowFromPack can subtract one without the
        // unsigned count wrapping.
        count = property > 0 ? static_cast<std::uint32_t>(property) : std::max<std::uint32_t>(1, arrowPileNominal(pile->type()));
    }
    return count;
}

// Looks through the direct contents first and descends only if none matches, so an item lying
// loose wins over one inside a bag. The descent then finishes one child's whole subtree before it
// tries the next sibling.
Item* findNested(Item* container, int type, int depth)
{
    // The start container is depth 0, so containers down to depth 16 are searched. The limit
    // bounds the recursion.
    if (!container || depth > 16)
        return nullptr;
    for (Item* item = container->getFirstContent(); item; item = item->getNextSibling())
        if (item->type() == type)
            return item;
    for (Item* item = container->getFirstContent(); item; item = item->getNextSibling())
        if (Item* found = findNested(item, type, depth + 1))
            return found;
    return nullptr;
}

// Moves a free item to the point with the orientation; the record it became (a contained item
// stays where it is).
Item* placeAt(Item* item, const Vector3& point, const Quaternion& orientation)
{
    MapItemStore* store = item && !item->getContainer() ? item->holdingStore() : nullptr;
    if (!store)
        return item;
    // lround goes to the nearest whole unit, where a plain cast would cut toward zero: -2.7
    // becomes -3, not -2.
    const WorldPoint at(static_cast<std::int32_t>(std::lround(point.x)), static_cast<std::int32_t>(std::lround(point.y)),
                        static_cast<std::int32_t>(std::lround(point.z)));
    Item* moved = store->moveItem(item, at, &orientation);
    return moved ? moved : item;
}

float randomSpread()
{
    // Size and sign are drawn separately, which keeps the offset away from zero: a draw of 70
    // gives 70 or -70, so an arrow of a volley is pushed clearly off the aim point.
    const float magnitude = static_cast<float>(randomInRange(40, 100));
    return randomInRange(0, 1) ? magnitude : -magnitude;
}

} // namespace humanoidcombatantbows

void HumanoidCombatant::setArrowLauncher(ArrowLauncher launcher)
{
    humanoidcombatantbows::arrowLauncher = launcher;
}

bool HumanoidCombatant::hasArrowLauncher() { return humanoidcombatantbows::arrowLauncher != nullptr; }

void HumanoidCombatant::setSpellPayment(SpellPayment payment)
{
    humanoidcombatantbows::spellPayment = payment;
}

bool HumanoidCombatant::hasSpellPayment() { return humanoidcombatantbows::spellPayment != nullptr; }

// The search starts at the body item, so it covers nested containers too, unlike
// findCarriedWeapon. No body gives null.
Item* HumanoidCombatant::findInPack(int type) const
{
    return humanoidcombatantbows::findNested(bodyItem(), type, 0);
}

void HumanoidCombatant::takeArrowFromQuiver(ItemHandle& out)
{
    // Cleared first because the callers test this handle to decide whether to fall back to the
    // pack.
    out = ItemHandle();
    NPCRecord& npc = record();
    // The whole stack comes off the slot, one new item of its type is made for the shot, and the
    // reduced stack goes back on.
    Item* stack = npc.unequipSlot(handSlotQuiver);
    if (!stack)
        return;
    ItemHandle held(stack);
    out = createItemAt(stack->type(), stack->getCarrierPosition(), Quaternion(), 0);
    // A stack of 5 is equipped again as 4. With the last arrow gone the slot stays empty, and a
    // later returnArrowToQuiver can fill it.
    if (held.addQuantity(-1) > 0 && held.get())
        npc.equipItem(handSlotQuiver, held.get());
}

void HumanoidCombatant::returnArrowToQuiver(const ItemHandle& arrow)
{
    NPCRecord& npc = record();
    if (Item* stack = npc.getEquipped(handSlotQuiver)) {
        // The arrow is merged into the stack as a quantity, so its own item has to be destroyed or
        // it would exist twice. With an empty slot the arrow itself becomes the stack.
        ItemHandle(stack).addQuantity(1);
        ItemHandle(arrow).destroy();
    } else if (arrow.get()) {
        npc.equipItem(handSlotQuiver, arrow.get());
    }
}

void HumanoidCombatant::takeArrowFromPack(ItemHandle& out)
{
    out = ItemHandle();
    Item* pile = nullptr;
    // The order of PileTypes decides: a deeply nested pile of the first type is used before a
    // loose one of the second.
    for (int type : humanoidcombatantbows::PileTypes)
        if ((pile = findInPack(type)) != nullptr)
            break;
    if (!pile)
        return;
    // The single arrow is made before the pile is touched, so a failed creation costs no
    // ammunition.
    out = createItemAt(singleArrowType, pile->getCarrierPosition(), Quaternion(), 0);
    if (!out.get())
        return;
    ItemHandle held(pile);
    const std::uint32_t count = humanoidcombatantbows::pileCount(pile);
    if (count <= 1) {
        held.destroy();
    } else {
        // Read before the type changes and written back afterwards, so the value carries over
        // whatever setType does to the properties.
        const std::int32_t kept = pile->getProperty(humanoidcombatantbows::KeptPileProperty);
        // The pile's type follows its count: taking one from 12 gives the type for 11 and a count
        // property of 11.
        held.setType(arrowPileTypeFor(count - 1));
        held.setProperty(humanoidcombatantbows::CountProperty, static_cast<std::int32_t>(count - 1));
        held.setProperty(humanoidcombatantbows::KeptPileProperty, kept);
    }
    // The avatar's pack windows show the pile's new count.
    if (npcIndex == 0 && refreshContainers)
        refreshContainers();
}

void HumanoidCombatant::onBowContact(int /*animation*/, int marker, Item* bow)
{
    NPCRecord& npc = record();
    if (marker == humanoidcombatantbows::NockMarker) {
        ItemHandle arrow;
        takeArrowFromQuiver(arrow);
        // The pack is tried only when the quiver gave nothing. If both fail the nock slot stays
        // empty, and shootArrow then returns without a shot.
        if (!arrow.get())
            takeArrowFromPack(arrow);
        if (arrow.get())
            npc.equipItem(nockSlot, arrow.get());
        return;
    }
    if (marker == humanoidcombatantbows::ReleaseMarker) {
        Vector3 aim;
        if (npcIndex != 0) {
            // Everyone but the avatar aims at the target's middle: a body height of 180 raises the
            // aim by 90. Without a target there is no release, and the arrow stays nocked.
            Combatant* other = combatSystem && target >= 0 ? combatSystem->getCombatant(target) : nullptr;
            if (!other)
                return;
            aim = other->position();
            aim.z += other->bodyHeight() * 0.5f;
        } else if (avatarAim) {
            aim = avatarAim();
        }
        // An aim of exactly (0, 0, 0) stands for no aim, so there is neither a shot nor a sound.
        if (aim.x != 0.0f || aim.y != 0.0f || aim.z != 0.0f) {
            shootArrow(aim);
            if (Item* body = bodyItem())
                playWeaponSound(body, humanoidcombatantbows::BowReleasedSound);
        }
        return;
    }
    if (marker == humanoidcombatantbows::IgnoredMarker)
        return;
    // A marker that got this far is a variant column: it selects the bow model shown in the hand,
    // while the equipped item keeps its type.
    WeaponClassInfo info{};
    if (getWeaponClassInfo(npc.weaponClass, info))
        showSlotAs(info.handSlot, getBowVariant(bow->type(), marker));
}

void HumanoidCombatant::shootArrow(const Vector3& aim)
{
    NPCRecord& npc = record();
    Item* nocked = npc.getEquipped(nockSlot);
    Item* bow = npc.getEquipped(bowSlot);
    if (!nocked || !bow)
        return;
    const int bowType = bow->type();
    Item* body = bodyItem();
    Element* model = body ? body->getElement() : nullptr;

    // The release point: the nock's hard point on the model, else the chest.
    Vector3 release = position();
    release.z += bodyHeight() * 0.75f;
    const int nockNode = getHardPointNode(nockSlot);
    if (model && nockNode > 0) {
        // The release marker fires inside the clip's step, which leaves the nodes stale: bring them
        // up to the pose first.
        model->updateTransforms();
        if (ElementInstance* node = model->findNode(nockNode, nullptr, 0))
            release = node->getWorldPosition();
    }
    const Quaternion orientation = body ? body->getOrientation() : Quaternion();
    ItemHandle arrow(npc.unequipSlot(nockSlot, true));
    // The handle is taken anew because the move may give the arrow another record.
    arrow = ItemHandle(humanoidcombatantbows::placeAt(arrow.get(), release, orientation));

    int arrowKind = 0;
    const auto becomeArrow = [&](int type) {
        // The replacement is made at the arrow's place before the old one is destroyed, so a
        // failed creation leaves the original arrow to fly.
        ItemHandle made = createItemAt(type, arrow.get()->getWorldPosition(), orientation, 0);
        if (made.get()) {
            arrow.destroy();
            arrow = made;
        }
    };
    // Common starting values for both magic arrows; each branch overwrites entries 0 and 5 only.
    float parameters[12] = {0, 10, 10, 0, 4, 0, -1, -1, -1, -1, -1, -1};
    if (attackIndex == 2 && arrow.get()) {
        Item* reagent = nullptr;
        for (int type : humanoidcombatantbows::FireArrowReagents)
            if ((reagent = findInPack(type)) != nullptr)
                break;
        if (reagent) {
            // Must be asked before the destroy, after which the reagent can no longer be queried.
            const bool contained = reagent->isContained();
            ItemHandle(reagent).destroy();
            if (contained && refreshContainers)
                refreshContainers();
            becomeArrow(humanoidcombatantbows::FireArrowType);
            arrowKind = 1;
            parameters[0] = 3;
            parameters[5] = -0.9f;
            createWorldEffectAtItem(humanoidcombatantbows::MagicArrowEffect, 0, arrow.get(), parameters);
            arrow.get()->playSound("Spell Pitch 2", "Arrow", 0);
        } else {
            arrow.get()->playSound("Spell Fizzle 1", "Arrow", 0);
        }
    } else if (attackIndex == 3 && arrow.get()) {
        const int spell = bowType == humanoidcombatantbows::MagicBowType ? 10 : 20;
        // The payment hook decides, with 10 passed for the magic bow and 20 for another bow.
        // Refusal, or no hook, leaves arrowKind at 0.
        if (humanoidcombatantbows::spellPayment && humanoidcombatantbows::spellPayment(body, spell)) {
            becomeArrow(humanoidcombatantbows::MagicArrowType);
            arrowKind = 2;
            parameters[0] = 2;
            parameters[5] = 0.9f;
            createWorldEffectAtItem(humanoidcombatantbows::MagicArrowEffect, 0, arrow.get(), parameters);
            arrow.get()->playSound("Spell Pitch 1", "Arrow", 0);
            startCarriedParticle(humanoidcombatantbows::MagicArrowCompanion, arrow.get());
        } else {
            arrow.get()->playSound("Spell Fizzle 1", "Arrow", 0);
        }
    }

    if (bowType == humanoidcombatantbows::BloodPriceBowType) {
        // At 3 hit points the bow asks for 2, at 2 or fewer for none, so the price alone does not
        // ask for the last point. The blood is sprayed either way.
        if (npc.hitPoints > 2 && combatSystem) {
            DamageInfo info;
            info.target = npcIndex;
            info.amount = 2;
            info.position = position();
            info.damageTypes = humanoidcombatantbows::BloodDamageType;
            combatSystem->applyDamage(info);
        }
        // The spray shows where the camera's character stands.
        const Item* followed = npcData ? npcData->liveItem(0) : nullptr;
        sprayBlood(followed ? Vector3::fromPosition(followed->getWorldPosition()) : position(), 1.0f);
    }

    WeaponRecord row;
    getWeaponRecord(bowType, row);
    // Strength 9 gives 10000, but the bow's reach caps it: with a reach of 8000 the result is
    // 8000.
    const float speed = std::min(static_cast<float>(npc.strength + 1) * 1000.0f, row.reach);
    Vector3 direction = aim - release;
    const float length = std::sqrt(direction.x * direction.x + direction.y * direction.y + direction.z * direction.z);
    // The point lies on the line through the aim at a distance equal to the speed, not at the aim
    // itself: an aim 300 away with speed 8000 gives a point 8000 away. A zero length keeps the
    // release point and avoids a division by zero.
    const Vector3 targetPoint = length > 0.0f ? release + direction * (speed / length) : release;
    // Attack 1 asks for three arrows, the other attacks for one.
    launchArrows(arrow, release, orientation, targetPoint, arrowKind, attackIndex == 1 ? 3 : 1, bowType);
}

void HumanoidCombatant::launchArrows(ItemHandle arrow, const Vector3& release, const Quaternion& orientation,
                                     const Vector3& targetPoint, int arrowKind, int count, int bowType)
{
    for (int shot = 0; shot < count; ++shot) {
        // The first shot uses the arrow handed in; later ones fetch their own and end the volley
        // when none is left. With one arrow besides the nocked one, two fly.
        if (shot > 0) {
            takeArrowFromQuiver(arrow);
            if (!arrow.get())
                takeArrowFromPack(arrow);
            if (!arrow.get())
                break;
            arrow = ItemHandle(humanoidcombatantbows::placeAt(arrow.get(), release, orientation));
            if (!arrow.get())
                break;
        }
        Item* item = arrow.get();
        if (!item)
            break;
        item->setFlagWord(item->flags() | humanoidcombatantbows::ItemFlagSolid);
        // The arrow leaves through the shooter's own body.
        if (Item* body = bodyItem())
            arrow.ignoreCollisionWith(ItemHandle(body));
        item->setElementFlags(humanoidcombatantbows::ModelFlagArrow);
        // Copied for each shot, so one arrow's spread does not add to the next. A single shot gets
        // no spread, and y is left alone in both cases.
        Vector3 aimAt = targetPoint;
        if (count > 1) {
            aimAt.x += humanoidcombatantbows::randomSpread();
            aimAt.z += humanoidcombatantbows::randomSpread();
        }
        ArrowLaunch launch;
        launch.shooterIndex = static_cast<std::int16_t>(npcIndex);
        launch.bowType = static_cast<std::int16_t>(bowType);
        launch.arrowItem = arrow;
        launch.targetPoint = aimAt;
        launch.arrowKind = arrowKind;
        if (humanoidcombatantbows::arrowLauncher)
            humanoidcombatantbows::arrowLauncher(launch);
        // The launch holds this arrow now; the next pass must start with an empty handle and fetch
        // another.
        arrow = ItemHandle();
    }
}
