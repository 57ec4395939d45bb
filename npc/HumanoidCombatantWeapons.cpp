// The weapon in hand: wielding, drawing and putting away, the animation markers of a swing, the
// strikes, the weapon sounds and the two trails.

#include "npc/HumanoidCombatant.h"

#include <cmath>
#include <cstring>

#include "core/CrashBox.h"
#include "core/RegistryManager.h"
#include "effects/MotionTrail.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/BloodTrail.h"
#include "npc/CombatSystem.h"
#include "npc/NPCRecord.h"
#include "npc/WeaponTable.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "scene/WorldView.h"
#include "world/Item.h"
#include "world/ItemCreation.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace humanoidcombatantweapons {

// Moves a humanoid's weapon between its stow slot and its hand slot and turns animation markers
// into blows, sounds and trails. drawWeapon and sheatheWeapon only start a clip; the item changes
// slot when marker 255 reaches onAnimContact, and onAnimEnd closes the action. Markers 994 to 997
// run the swing sound and the trails, and markers not handled there go on as a strike, or to
// onBowContact for a bow. The record's weaponClass selects slots and clips through
// getWeaponClassInfo, so it has to agree with what is equipped.
constexpr float QuarterTurn = 3.14159265358979f / 4.0f;
constexpr int EquipMarker = 255;
constexpr int SwingSoundMarker = 994;
constexpr int StopBloodTrailMarker = 995;
constexpr int StopTrailMarker = 996;
constexpr int StartTrailMarker = 997;
constexpr int IgnoredMarker = 998;
// The bow's drawn look, its variant column once the draw has ended.
constexpr int DrawnBowColumn = 4;

// The order is part of the code: the sound constants, materialSound and the attack index all serve
// as positions here, so an entry inserted in the middle would shift the later sounds.
constexpr const char* WeaponSounds[] = {
    "Weapon - Equip",         "Weapon - UnEquip",        "Weapon - Attack Level0", "Weapon - Attack Level1",
    "Weapon - Attack Level2", "Weapon - Attack Level3",  "Weapon - Hit Bone",      "Weapon - Hit Chain",
    "Weapon - Hit Cloth",     "Weapon - Hit Flesh",      "Weapon - Hit Leather",   "Weapon - Hit Plate",
    "Weapon - Hit Rock",      "Weapon - Hit Generic",    "Reserved 0",             "Reserved 1",
    "Reserved 2",             "Reserved 3",              "Destroy",
};
constexpr int WeaponSoundCount = static_cast<int>(sizeof WeaponSounds / sizeof WeaponSounds[0]);
constexpr int EquipSound = 0;
constexpr int UnEquipSound = 1;
constexpr int FirstAttackSound = 2;
constexpr int HitFleshSound = 9;

HumanoidCombatant::NaturalStrike naturalStrike = nullptr;
HumanoidCombatant::WeaponStrike weaponStrike = nullptr;

// The impact sound of a struck body by its surface material.
int materialSound(int material)
{
    switch (material) {
    case 0: return 6;
    case 1: return 7;
    case 2: return 8;
    case 4: return 10;
    case 5: return 11;
    case 6: return 12;
    default: return HitFleshSound;
    }
}

template <typename T> T readAt(const std::array<std::uint8_t, 64>& row, std::size_t at)
{
    T value;
    // Copying the bytes avoids reading through a misaligned or wrongly typed pointer. Nothing
    // checks the range: the offset plus the size of T must stay within the 64 bytes.
    std::memcpy(&value, row.data() + at, sizeof value);
    return value;
}

// The motion trail a weapon trail row describes: shape, length and the two fade counts, the two
// colours, the alpha fades (one byte each) and the bitmap.
MotionTrail::Description trailDescription(const std::array<std::uint8_t, 64>& row)
{
    MotionTrail::Description d;
    d.shape = readAt<std::int32_t>(row, 4);
    d.length = readAt<std::int32_t>(row, 8);
    d.fadeInCount = readAt<std::int32_t>(row, 12);
    d.fadeOutCount = readAt<std::int32_t>(row, 16);
    // The two colours are four floats each, at offsets 20 to 35 and 36 to 51, which puts the fade
    // bytes at 52 and 53.
    for (std::size_t i = 0; i < 4; ++i) {
        d.colour1[i] = readAt<float>(row, 20 + 4 * i);
        d.colour2[i] = readAt<float>(row, 36 + 4 * i);
    }
    d.fadeAlphaIn = row[52];
    d.fadeAlphaOut = row[53];
    d.bitmap = readAt<std::int32_t>(row, 56);
    return d;
}

WorldView* currentView()
{
    // Without an item store there is no view; the trail code then skips adding or removing and
    // still manages the trail object itself.
    return currentItemStore ? currentItemStore->getView() : nullptr;
}

bool defaultNaturalStrike(Combatant& attacker, int kind)
{
    return combatSystem && combatSystem->strike(attacker, kind);
}

bool defaultWeaponStrike(Combatant& attacker, Item* weapon, int attack)
{
    return combatSystem && combatSystem->weaponStrike(attacker, weapon, attack);
}

// A weapon of the type in place of the held one, made solid once it exists: it is made in the
// wielder's hand, where its shape overlaps the wielder and often what the blow struck, and goes
// straight into a slot.
ItemHandle makeInHand(int type, const Item* held, std::uint32_t flags)
{
    ItemHandle made = createItemAt(type, held->getCarrierPosition(), held->getOrientation(), flags);
    // Creation can fail, and the empty handle is returned as it is. Callers must test it before
    // they destroy the weapon it was to replace.
    if (Item* item = made.get())
        item->setFlagWord(item->flags() | Item::flagSolid);
    return made;
}

} // namespace humanoidcombatantweapons

void HumanoidCombatant::combatWeaponSound(Combatant& attacker, Item* weapon, int kind)
{
    // A combatant that is not a humanoid gives a null cast and makes no sound.
    if (auto* humanoid = dynamic_cast<HumanoidCombatant*>(&attacker))
        humanoid->playWeaponSound(weapon, kind);
}

// The hooks are shared by all humanoids. Passing null for one brings back the default, which goes
// through the combat system, since the choice is made anew at each strike.
void HumanoidCombatant::setStrikes(NaturalStrike natural, WeaponStrike weapon)
{
    humanoidcombatantweapons::naturalStrike = natural;
    humanoidcombatantweapons::weaponStrike = weapon;
}

bool HumanoidCombatant::hasNaturalStrike() { return humanoidcombatantweapons::naturalStrike != nullptr; }

bool HumanoidCombatant::hasWeaponStrike() { return humanoidcombatantweapons::weaponStrike != nullptr; }

bool HumanoidCombatant::strikeNatural(int kind)
{
    return (humanoidcombatantweapons::naturalStrike ? humanoidcombatantweapons::naturalStrike : humanoidcombatantweapons::defaultNaturalStrike)(*this, kind);
}

bool HumanoidCombatant::strikeWith(Item* weapon, int attack)
{
    return (humanoidcombatantweapons::weaponStrike ? humanoidcombatantweapons::weaponStrike : humanoidcombatantweapons::defaultWeaponStrike)(*this, weapon, attack);
}

Item* HumanoidCombatant::equipped(int slot) const
{
    // A negative slot stands for no slot, so class info can be passed in without a check.
    return slot >= 0 ? record().getEquipped(slot) : nullptr;
}

Item* HumanoidCombatant::weaponInHand() const
{
    WeaponClassInfo info{};
    if (!getWeaponClassInfo(record().weaponClass, info))
        return nullptr;
    // Null while the weapon is still stowed, since only the class's hand slot is looked at.
    return equipped(info.handSlot);
}

float HumanoidCombatant::yawDeadZone() const
{
    const QOMovementCon* c = controller();
    return c ? c->walkingTurnTolerance() : 0.0f;
}

void HumanoidCombatant::setYawDeadZone(float zone)
{
    if (QOMovementCon* c = controller())
        c->setWalkingTurnTolerance(zone);
}

// Changes the model on the body and not the equipped item, which is how a bow can look drawn and
// keep its type. A slot without an attached model is left alone.
void HumanoidCombatant::showSlotAs(int slot, int type)
{
    NPCRecord& npc = record();
    if (slot < 0 || slot >= NPCRecord::equipmentSlots || npc.equipmentNodes[slot] == 0)
        return;
    const int node = getHardPointNode(slot);
    if (node < 0)
        return;
    npc.detachBodyAttachment(npc.equipmentNodes[slot]);
    // The new instance replaces the detached one in the record, so that the next change, or a
    // trail looking for the weapon's node, finds the current model.
    npc.equipmentNodes[slot] = npc.attachTypeModel(type, node, 1.0f);
}

// The handles work both ways. On success weapon holds what was taken out of the old stow slot, or
// nothing, while second and third can receive other displaced items. On false the handles and the
// equipment are unchanged.
bool HumanoidCombatant::wieldWeapon(ItemHandle& weapon, ItemHandle& second, ItemHandle& third)
{
    Item* item = weapon.get();
    WeaponRecord row;
    if (!Item::isLive(item) || !getWeaponRecord(item->type(), row))
        return false;
    NPCRecord& npc = record();
    // The record moves as it is equipped: only its type is used afterwards.
    const int type = item->type();
    const int current = npc.weaponClass;
    const int next = row.weaponClass;
    WeaponClassInfo currentInfo{}, nextInfo{};
    getWeaponClassInfo(current, currentInfo);
    getWeaponClassInfo(next, nextInfo);
    ItemHandle takenOff;
    // Classes 5 and 6 are worn beside a weapon and do not become weaponClass. A current weapon of
    // class 2 to 4 cannot stay with them, so it comes off and the class drops to 0; class 1 stays.
    if (next == 5 || next == 6) {
        if (current >= 2 && current <= 4) {
            takenOff = ItemHandle(npc.unequipSlot(currentInfo.stowSlot, true));
            npc.weaponClass = 0;
        }
        ItemHandle displaced(npc.unequipSlot(nextInfo.stowSlot));
        npc.equipItem(nextInfo.stowSlot, item);
        (next == 5 ? second : third) = displaced;
    } else {
        if (currentInfo.stowSlot >= 0)
            takenOff = ItemHandle(npc.unequipSlot(currentInfo.stowSlot));
        // The reverse case: wielding class 2 to 4 clears the shield and bow slots before the new
        // weapon goes on, while class 1 leaves both filled.
        if (next >= 2 && next <= 4) {
            second = ItemHandle(npc.unequipSlot(shieldSlot));
            third = ItemHandle(npc.unequipSlot(bowSlot));
        }
        npc.equipItem(nextInfo.stowSlot, item);
        npc.weaponClass = next;
    }
    // Items of class 5 and 6 must not replace the trail of the weapon they accompany.
    if (next < 5 && npc.weaponClass != 0) {
        WeaponTrailRow trail;
        getWeaponTrail(type, trail);
        trailSettings = trail;
    }
    // The incoming handle is reused for the weapon taken off, so the caller no longer finds the
    // new weapon in it.
    weapon = takenOff;
    return true;
}

bool HumanoidCombatant::findCarriedWeapon(int weaponClass, ItemHandle& out) const
{
    const Item* body = bodyItem();
    // Only direct contents of the body count; a weapon inside a bag is not found. On false the out
    // handle is untouched.
    for (Item* item = body ? body->getFirstContent() : nullptr; item; item = item->getNextSibling()) {
        WeaponRecord row;
        if (getWeaponRecord(item->type(), row) && row.weaponClass == weaponClass) {
            out = ItemHandle(item);
            return true;
        }
    }
    return false;
}

bool HumanoidCombatant::onWeaponEquipped(const ItemHandle& item)
{
    const Item* weapon = item.get();
    // Keeps the trail in step with the weapon for an item equipped without wieldWeapon, under the
    // same class rule.
    if (weapon && getWeaponClass(weapon->type()) < 5 && record().weaponClass != 0) {
        WeaponTrailRow trail;
        getWeaponTrail(weapon->type(), trail);
        trailSettings = trail;
    }
    return true;
}

void HumanoidCombatant::reloadTrailSettings()
{
    WeaponClassInfo info{};
    if (record().weaponClass == 0 || !getWeaponClassInfo(record().weaponClass, info))
        return;
    // The stow slot is tried before the hand slot, so the row is found whether the weapon is put
    // away or drawn.
    const Item* weapon = equipped(info.stowSlot);
    if (!weapon)
        weapon = equipped(info.handSlot);
    if (weapon) {
        WeaponTrailRow trail;
        getWeaponTrail(weapon->type(), trail);
        trailSettings = trail;
    }
}

void HumanoidCombatant::drawWeapon(float speed)
{
    // Remembered for sheatheWeapon, then set to zero while the weapon is out. Creature type 0 uses
    // the fixed pi / 4, about 0.785, in both places and does not depend on the controller's value.
    savedYawDeadZone = creatureType == 0 ? humanoidcombatantweapons::QuarterTurn : yawDeadZone();
    setYawDeadZone(0.0f);
    const int weaponClass = record().weaponClass;
    WeaponClassInfo info{};
    const bool known = getWeaponClassInfo(weaponClass, info);
    // Class 0 has no item and can draw with an empty stow slot. Other classes need the weapon
    // there; otherwise no clip starts and the action is cleared.
    if (!known || (weaponClass != 0 && !equipped(info.stowSlot))) {
        action = HumanoidAction::None;
    } else {
        setStance(weaponClass);
        // Only the clip starts here. The weapon stays in the stow slot until the clip's marker 255
        // arrives.
        playAnimation(info.drawAnimation, speed, false);
        action = HumanoidAction::DrawWeapon;
        actionStep = 0;
    }
    setLeavesFootprints(true);
}

void HumanoidCombatant::sheatheWeapon(float speed)
{
    setYawDeadZone(creatureType == 0 ? humanoidcombatantweapons::QuarterTurn : savedYawDeadZone);
    NPCRecord& npc = record();
    const int weaponClass = npc.weaponClass;
    // A nocked arrow has to go back before the bow is put away, or it would stay in the nock slot.
    if (weaponClass == 4)
        if (Item* arrow = npc.unequipSlot(nockSlot))
            returnArrowToQuiver(ItemHandle(arrow));
    WeaponClassInfo info{};
    const bool known = getWeaponClassInfo(weaponClass, info);
    // Mirrors drawWeapon with the hand slot: a weapon that was never drawn cannot be put away,
    // while fists need no item.
    if (known && (weaponClass == 0 || equipped(info.handSlot))) {
        setStance(-1);
        playAnimation(info.sheatheAnimation, speed, false);
        action = HumanoidAction::SheatheWeapon;
    } else {
        action = HumanoidAction::None;
    }
    // The avatar, index 0, goes on leaving footprints.
    if (npcIndex != 0)
        setLeavesFootprints(false);
}

void HumanoidCombatant::onAnimContact(int animation, int marker)
{
    if (marker == humanoidcombatantweapons::IgnoredMarker && animation == currentAnimation)
        return;
    NPCRecord& npc = record();
    WeaponClassInfo info{};
    getWeaponClassInfo(npc.weaponClass, info);
    // A clip of -1 means the class has none, and the extra test keeps an animation number of -1
    // from matching it.
    if (marker == humanoidcombatantweapons::EquipMarker && animation == info.drawAnimation && info.drawAnimation != -1) {
        if (Item* weapon = npc.unequipSlot(info.stowSlot)) {
            // Taken before equipItem, which may move the record; the sound and the reach below
            // must go through the handle, not the raw pointer.
            ItemHandle held(weapon);
            npc.equipItem(info.handSlot, weapon);
            playWeaponSound(held.get(), humanoidcombatantweapons::EquipSound);
            WeaponRecord row;
            const QOMovementCon* c = controller();
            // Fists (class 0) and the bow (class 4) leave weaponReach as it was.
            if (npc.weaponClass != 0 && npc.weaponClass != 4 && held.get() && getWeaponRecord(held.get()->type(), row)) {
                float radius = 0.0f, height = 0.0f;
                if (c)
                    c->getCylinder(radius, height);
                // Measured from the wielder's centre: radius 30, reach 100 and speed 20 give 110.
                // Without a controller the radius counts as 0.
                weaponReach = radius + row.reach - row.speed;
            }
        }
        return;
    }
    if (marker == humanoidcombatantweapons::EquipMarker && animation == info.sheatheAnimation && info.sheatheAnimation != -1) {
        if (Item* weapon = npc.unequipSlot(info.handSlot)) {
            ItemHandle held(weapon);
            int clean = 0;
            // A weapon that has a clean type is exchanged for it on the way to the stow slot. The
            // old one is destroyed only after the new one exists, so a failed creation stows the
            // weapon as it is.
            if (getCleanType(weapon->type(), clean)) {
                ItemHandle fresh = humanoidcombatantweapons::makeInHand(clean, weapon, 0);
                if (fresh.get()) {
                    held.destroy();
                    held = fresh;
                }
            }
            if (held.get())
                npc.equipItem(info.stowSlot, held.get());
            playWeaponSound(held.get(), humanoidcombatantweapons::UnEquipSound);
        }
        // Reset even if the hand slot was empty, so the drawn weapon's reach does not outlast the
        // sheathing.
        weaponReach = defaultWeaponReach;
        return;
    }
    switch (marker) {
    case humanoidcombatantweapons::SwingSoundMarker:
        playSwingSound(-1);
        return;
    case humanoidcombatantweapons::StopBloodTrailMarker:
        stopBloodTrail();
        return;
    case humanoidcombatantweapons::StopTrailMarker:
        stopWeaponTrail();
        return;
    case humanoidcombatantweapons::StartTrailMarker:
        startWeaponTrail();
        return;
    default:
        break;
    }
    // Attack 3 with a class 1 weapon strikes with the item in the shield slot, not the one in the
    // hand.
    Item* weapon = (isAttacking() && attackIndex == 3 && npc.weaponClass == 1) ? equipped(shieldSlot) : weaponInHand();
    if (npc.weaponClass == 4 && weapon)
        onBowContact(animation, marker, weapon);
    else
        onWeaponContact(weapon);
}

void HumanoidCombatant::onWeaponContact(Item* weapon)
{
    // An empty hand strikes naturally with the attack index as the kind. Attack 3 has no such
    // strike, so with nothing in the shield slot, for example, it is only logged.
    if (!weapon) {
        if (attackIndex == 3)
            logMessage("Weapon attack with no weapon!");
        else
            strikeNatural(attackIndex);
        return;
    }
    // This one attack of class 3 lands as natural strike 13, so the weapon itself is not passed
    // on.
    if (getWeaponClass(weapon->type()) == 3 && attackIndex == 1)
        strikeNatural(13);
    else
        strikeWith(weapon, attackIndex);
}

void HumanoidCombatant::onAnimLoop(int animation, int /*marker*/)
{
    // Acts only when the knock-down clip loops after the stun has run out. The qualified call asks
    // the base class's own test and bypasses an override.
    if (animation != knockDownAnimation || Combatant::isStunned())
        return;
    action = HumanoidAction::None;
    keepDown(animation);
}

void HumanoidCombatant::onAnimEnd(int animation)
{
    NPCRecord& npc = record();
    // A dead body keeps the override, so the controller does not take it out of its last pose.
    if (!(npc.flags & NPCFlag::Dead))
        if (QOMovementCon* c = controller())
            c->endAnimationOverride();
    // The action tells which clip has ended, so it must be read before it is cleared below.
    if (action == HumanoidAction::DrawWeapon) {
        if (npc.weaponClass == 4) {
            if (const Item* bow = equipped(bowSlot))
                showSlotAs(bowSlot, getBowVariant(bow->type(), humanoidcombatantweapons::DrawnBowColumn));
        } else if (npc.weaponClass == 0) {
            fistsUp = 1;
        }
    } else if (action == HumanoidAction::SheatheWeapon && npc.weaponClass == 0) {
        fistsUp = 0;
    }
    // Both trails go when a clip ends, since an interrupted swing may not have reached its stop
    // markers.
    removeTrail(weaponTrail);
    removeTrail(bloodTrail);
    // The end of a clip that has already been replaced must not clear the action of the newer one.
    if (animation == currentAnimation) {
        currentAnimation = -1;
        action = HumanoidAction::None;
    }
}

bool HumanoidCombatant::isArmed() const
{
    // Raised fists count as armed, though there is no item in the hand.
    return fistsUp != 0 || weaponInHand() != nullptr;
}

void HumanoidCombatant::onHitDealt(const Sphere& contact, Combatant* victim, int amount, std::uint32_t /*types*/,
                                   int bloodied, int sound)
{
    if (bloodied) {
        WeaponClassInfo info{};
        Item* weapon = weaponInHand();
        int bloody = 0;
        // A weapon without a bloody type keeps its look; the blood trail below starts in either
        // case.
        if (weapon && getWeaponClassInfo(record().weaponClass, info) && getBloodyType(weapon->type(), bloody)) {
            ItemHandle fresh = humanoidcombatantweapons::makeInHand(bloody, weapon, 128);
            if (fresh.get()) {
                // The bloody weapon already exists at this point, so the hand is not left empty by
                // a failed creation.
                ItemHandle(record().unequipSlot(info.handSlot)).destroy();
                record().equipItem(info.handSlot, fresh.get());
                // A running trail is attached to the node of the weapon just removed, so it is
                // started again on the new one.
                if (weaponTrail)
                    startWeaponTrail();
            }
        }
        startBloodTrail();
    }
    // The weapon's own hit sound stands in for the struck body's, and the spark grows smoothly.
    const int material = victim ? victim->record().surfaceMaterial : -1;
    // A hit that does damage sounds like flesh whatever the material. With amount 0 the material
    // decides: 5 gives sound 11, the plate hit.
    const int kind = amount > 0 ? humanoidcombatantweapons::HitFleshSound : humanoidcombatantweapons::materialSound(material);
    if (sound)
        playSwingSound(kind);
    // The factor is one thirtieth: 0 damage gives a spark of 2, 30 damage one of 3.
    spawnSpark(contact.centre, 2.0f + static_cast<float>(amount) * 0.033333335f, material);
}

bool HumanoidCombatant::playAttackShout()
{
    Item* body = bodyItem();
    return body && body->playSoundForType("Attack", body->type(), 0);
}

void HumanoidCombatant::playVoice(const char* category)
{
    if (Item* body = bodyItem())
        body->playSoundForType(category, body->type(), 0);
}

void HumanoidCombatant::playWeaponSound(Item* on, int kind)
{
    // The range test keeps a kind outside the table from reading past it; such a kind, or a null
    // item, is silent.
    if (on && kind >= 0 && kind < humanoidcombatantweapons::WeaponSoundCount)
        on->playSoundForType(humanoidcombatantweapons::WeaponSounds[kind], on->type(), 0);
}

void HumanoidCombatant::playSwingSound(int kind)
{
    // -1 stands for the current attack: attack index 2 becomes 4, the third attack sound. The
    // range test has to follow, because the sum may lie outside the table.
    if (kind == -1)
        kind = humanoidcombatantweapons::FirstAttackSound + attackIndex;
    if (kind < 0 || kind >= humanoidcombatantweapons::WeaponSoundCount)
        return;
    // Fists have no weapon item to sound from, so the body plays the same name from the fisticuffs
    // set.
    if (record().weaponClass != 0) {
        playWeaponSound(weaponInHand(), kind);
    } else if (Item* body = bodyItem()) {
        body->playSound(humanoidcombatantweapons::WeaponSounds[kind], "Combat Sounds - Fisticuffs", 0);
    }
}

void HumanoidCombatant::removeTrail(MotionTrail*& trail)
{
    if (!trail)
        return;
    // The view must let go of the trail before it is deleted, or it would keep a dangling pointer.
    // The caller's pointer is then nulled, so a second removal does nothing.
    if (WorldView* view = humanoidcombatantweapons::currentView())
        view->removeEffect(trail);
    delete trail;
    trail = nullptr;
}

bool HumanoidCombatant::attachTrail(MotionTrail*& trail, bool blood)
{
    WeaponClassInfo info{};
    Item* body = bodyItem();
    // A trail needs a body, a known class and an item in the hand slot, so a class 0 fighter with
    // nothing there gets none.
    if (!body || !getWeaponClassInfo(record().weaponClass, info) || !equipped(info.handSlot))
        return false;
    Element* element = body->getElement();
    const std::uint32_t instance = record().equipmentNodes[info.handSlot];
    // The slot's instance number finds the model now in the hand. The node can be null here, and
    // attach decides whether that will do.
    ElementInstance* node = element && instance ? element->findNodeByInstance(nullptr, instance) : nullptr;
    if (!trail) {
        if (blood) {
            trail = new BloodTrail;
        } else {
            trail = new MotionTrail(humanoidcombatantweapons::trailDescription(trailSettings));
        }
    }
    // Attaching comes before the view learns of the trail, so a failed one can be deleted at once
    // without being removed from the view.
    if (!trail->attach(ItemHandle(body), node)) {
        delete trail;
        trail = nullptr;
        return false;
    }
    if (WorldView* view = humanoidcombatantweapons::currentView())
        view->addEffect(trail);
    return true;
}

void HumanoidCombatant::startWeaponTrail()
{
    // A row of all defaults means this weapon has no trail.
    if (trailSettings == decltype(trailSettings){})
        return;
    // An existing trail must be removed first: attachTrail would otherwise reuse it with its old
    // settings and add it to the view again.
    removeTrail(weaponTrail);
    attachTrail(weaponTrail, false);
}

void HumanoidCombatant::stopWeaponTrail()
{
    removeTrail(weaponTrail);
}

void HumanoidCombatant::startBloodTrail()
{
    removeTrail(bloodTrail);
    attachTrail(bloodTrail, true);
}

void HumanoidCombatant::stopBloodTrail()
{
    removeTrail(bloodTrail);
}

void HumanoidCombatant::equipCarriedOrMade(int weaponClass, int fallbackType, bool announce)
{
    ItemHandle item;
    // A carried weapon of the class is preferred; the fallback type is asked for only when the
    // body holds none directly.
    if (!findCarriedWeapon(weaponClass, item))
        item = ItemHandle(record().ensureHasItem(fallbackType));
    Item* held = item.get();
    if (!held)
        return;
    NPCRecord& npc = record();
    // An item already in a slot is equipped again in that same slot. Sending it through
    // wieldWeapon could move it and take other equipment off.
    for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot) {
        if (npc.getEquipped(slot) == held) {
            npc.equipItem(slot, held);
            // The flag matters only on this path, where it loads the trail; wieldWeapon does that
            // itself.
            if (announce)
                onWeaponEquipped(item);
            return;
        }
    }
    ItemHandle second, third;
    wieldWeapon(item, second, third);
}
