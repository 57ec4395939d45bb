/*
 * Moves the caster to the target item in stages driven by run(), with each effect's item as the
 * timer: a stage waits until the item in createdItem is no longer live, then starts the next
 * effect. Before the first effect, findLandingPoint() may move the marker and
 * vetoedAtDestination() tests that new place, so the two must run in this order. The marker's
 * position is the record of the destination, read again when the caster is moved. The camera and
 * the fit test are reached through two replaceable function pointers shared by all teleports.
 */
#include "magic/spells/SpellTeleport.h"

#include "core/CrashBox.h"
#include "magic/MagicManager.h"
#include "magic/SpellClasses.h"
#include "magic/SpellEffectStarter.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/PlainSpellRecord.h"
#include "magic/spells/SpellMaker.h"
#include "motion/movement/QOMovementCon.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "talk/GlobalFlags.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <cmath>

namespace spellteleport {

constexpr int noWords[4] = {-1, -1, -1, -1};
constexpr std::uint32_t TransientFlag = 0x400;
constexpr float ConeCosine = 0.9f;
constexpr float Pi = 3.14159265f;

bool viewCamera(Vector3& direction, Vector3& reference)
{
    WorldView* view = Spell::spellView();
    if (!view)
        return false;
    direction = view->forward();
    // The cone opens at the camera's focus, not at its eye.
    reference = view->target();
    return true;
}

bool probeSpot(const Vector3& p, float radius, float height)
{
    return MagicManager::isSpotFree(p.x, p.y, p.z, radius, height);
}

// Neither pointer becomes null: the setters put the default back when given null, so the landing
// search calls them unchecked.
SpellTeleport::CameraSource cameraSource = viewCamera;
SpellTeleport::SpotProbe spotProbe = probeSpot;

} // namespace spellteleport

SpellTeleport::SpellTeleport(Item* casterItem, Item* targetItem, std::uint32_t flags, int animation, int callback)
    : Spell(SpellNumber, casterItem, targetItem, flags, animation, callback)
{
    procType = ProcType;
    setName("SpellTeleport");
    stage = 2;
}

SpellTeleport::SpellTeleport()
{
    procType = ProcType;
    setName("SpellTeleport");
}

void SpellTeleport::registerClass()
{
    SpellClasses::set(SpellNumber, makeSpell<SpellTeleport>, []() -> Spell* { return new SpellTeleport; },
                      canCast);
}

void SpellTeleport::setCameraSource(CameraSource source)
{
    spellteleport::cameraSource = source ? source : spellteleport::viewCamera;
}

void SpellTeleport::setSpotProbe(SpotProbe probe)
{
    spellteleport::spotProbe = probe ? probe : spellteleport::probeSpot;
}

bool SpellTeleport::canCast(Item* casterItem, Item*)
{
    if (Item::isLive(casterItem) && casterItem->type() == 0 && GlobalFlags::get(RefusedFlag)) {
        showMysteriousFailure(casterItem);
        return false;
    }
    return true;
}

// The start is tried without a cone test; later points must pass it before fits sees them. With
// radius 40, direction (0, 1, 0), start (0, 100, 0) and reference at the origin, the tries are y =
// 100, 80, 60, 40 and 20; the next step reaches the reference, where the distance is 0, and the
// search returns none.
std::optional<Vector3> SpellTeleport::searchLanding(Vector3 at, const Vector3& direction, const Vector3& reference,
                                                    float radius, const SpotTest& fits)
{
    const float length = direction.length();
    // Without a direction there is no way back, so only the start counts. The negated comparison
    // also sends a NaN length here.
    if (!(length > 0.0f))
        return fits(at) ? std::optional<Vector3>(at) : std::nullopt;
    const Vector3 d = direction * (1.0f / length);
    for (int step = 0; step <= MaxLandingSteps; ++step) {
        if (fits(at))
            return at;
        const Vector3 back = at - d * (radius * 0.5f);
        const Vector3 seen = back - reference;
        const float distance = seen.length();
        // 0.9 is the cosine of about 26 degrees. A point 30 to the side and 60 ahead of the
        // reference gives 60 / 67.1, about 0.894, and ends the search; 20 to the side gives 0.949
        // and goes on. The distance test comes first to avoid a division by zero.
        if (!(distance > 0.0f) || d.dot(seen * (1.0f / distance)) <= spellteleport::ConeCosine)
            return std::nullopt;
        // A step that does not move the point (a radius of 0) would repeat for ever.
        if (back == at)
            return std::nullopt;
        at = back;
    }
    return std::nullopt;
}

bool SpellTeleport::findLandingPoint()
{
    Item* casterItem = caster.get();
    Item* marker = target.get();
    UsecodeWorld* world = usecodeWorld();
    // Casters of another type skip the search and the fit test, so they use the target where it
    // stands.
    if (!Item::isLive(casterItem) || casterItem->type() != 0)
        return true;
    if (!world || !Item::isLive(marker))
        return false;
    float radius = 0.0f, height = 0.0f;
    if (Element* element = world->element(casterItem)) {
        // The body's collision cylinder.
        radius = element->cylinderRadius;
        height = element->cylinderHeight;
    }
    Vector3 direction, reference;
    // With no camera there is no direction to step along, so the marker is accepted or refused
    // where it stands.
    if (!spellteleport::cameraSource(direction, reference))
        return spellteleport::spotProbe(GreatSpellServices::positionOf(marker), radius, height);
    auto landing = searchLanding(GreatSpellServices::positionOf(marker), direction, reference, radius,
                                 [&](const Vector3& p) { return spellteleport::spotProbe(p, radius, height); });
    if (!landing)
        return false;
    // Moving the marker is how the result is passed on: the veto probe and the jump in stage 5
    // both read their place from it.
    world->place(marker, WorldPoint(*landing), world->orientation(marker), false);
    return true;
}

bool SpellTeleport::vetoedAtDestination(Item* casterItem)
{
    UsecodeWorld* world = usecodeWorld();
    Item* marker = target.get();
    if (casterItem->type() != 0 || !world || !Item::isLive(marker))
        return false;
    // Cleared first, so a veto left from an earlier cast cannot count against this one.
    GlobalFlags::set(VetoFlag, 0);
    const WorldPoint at = world->position(marker);
    const Quaternion facing = world->orientation(marker);
    bool vetoed = false;
    if (Item* probe = world->createItem(ProbeType, at, facing, spellteleport::TransientFlag); Item::isLive(probe)) {
        probe->setFlags(probe->flags() | Item::flagSolid);
        world->place(probe, at, facing, true);
        // Read before the probe goes: its removal ends its touch of a plate, which clears the flag.
        vetoed = GlobalFlags::get(VetoFlag) != 0;
        // Tested again because triggers run by the placement may have removed the probe already.
        if (Item::isLive(probe))
            world->destroyItem(probe);
    }
    if (!vetoed)
        return false;
    logMessage("magic: teleport vetoed");
    showMysteriousFailure(casterItem);
    return true;
}

void SpellTeleport::run()
{
    Item* casterItem = casterOrEnd();
    if (!casterItem || result != 0)
        return;
    switch (stage) {
    case 2: {
        // Going to stage 7 rather than failing at once lets the next run fire the end callback
        // before the spell ends; no effect has been started, so there is none to wait for.
        if (!findLandingPoint() || vetoedAtDestination(casterItem)) {
            stage = 7;
            return;
        }
        playCastAnimation();
        Item* effect = SpellEffectStarter::itemToItem(SpellNumber, 2, casterItem, target.get(), spellteleport::noWords);
        if (!Item::isLive(effect)) {
            fail();
            return;
        }
        createdItem = effect;
        stage = 3;
        break;
    }
    case 3: {
        if (Item::isLive(createdItem.get()))
            return;
        const int words[4] = {static_cast<int>(castFlags), -1, -1, -1};
        Item* effect = SpellEffectStarter::itemToItem(SpellNumber, 3, casterItem, target.get(), words);
        if (!Item::isLive(effect)) {
            fail();
            return;
        }
        createdItem = effect;
        stage = 5;
        break;
    }
    case 5: {
        if (Item::isLive(createdItem.get()))
            return;
        Item* marker = target.get();
        UsecodeWorld* world = usecodeWorld();
        // The landing point is gone: nobody moves.
        if (!Item::isLive(marker) || !world) {
            fail();
            return;
        }
        if (QOMovementCon* controller = QOMovementCon::controllerOf(caster))
            controller->teleport(GreatSpellServices::positionOf(marker),
                                 world->orientation(casterItem).getRotationZ() + spellteleport::Pi, 0.0f, false);
        if (auto reset = GreatSpellServices::get().resetCamera)
            reset();
        // Started after the move, so it plays where the caster arrives.
        Item* effect = SpellEffectStarter::atItem(SpellNumber, 5, casterItem, spellteleport::noWords);
        if (!Item::isLive(effect)) {
            fail();
            return;
        }
        createdItem = effect;
        stage = 7;
        break;
    }
    case 7:
        if (Item::isLive(createdItem.get()))
            return;
        if (Item* moved = caster.get(); Item::isLive(moved)) {
            const WorldPoint p = moved->getWorldPosition();
            logMessage("magic: teleported to %d %d %d", p.x, p.y, p.z);
        }
        fireEndCallback();
        fail();
        break;
    default: break;
    }
}

int SpellTeleport::save(std::FILE* file)
{
    return plainspellrecord::save(*this, file);
}

int SpellTeleport::load(std::FILE* file)
{
    return plainspellrecord::load(*this, file);
}
