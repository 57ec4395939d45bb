/*
 * Turns usecode events into changes of a light's state and look. The damage handler rewrites its
 * argument into a signal and the use handler may pass its event on, so both can end in
 * lightSignalHandler, which calls lightItem or douseItem. Those two keep the lit flag, type, point
 * light, flames, beams and Torch in step. The lit flag and the burn time left are kept on the
 * item, so lightFastAreaHandler can rebuild the rest when the item enters the fast area. That
 * handler also does the shared sound lookup, without which playLightSound stays silent.
 */
#include "usecode/LightSources.h"

#include "core/CrashBox.h"
#include "scene/Element.h"
#include "usecode/Flames.h"
#include "usecode/ItemLights.h"
#include "usecode/LightTables.h"
#include "usecode/MeshAttachPoint.h"
#include "usecode/Torch.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"
#include "world/Type.h"

#include <vector>

namespace lightsources {

constexpr std::int32_t fireDamage = 0x40;
constexpr std::int32_t coldDamage = 0x80;
constexpr std::int32_t lightningDamage = 0x400;
constexpr std::size_t maxSignalled = 510;
constexpr float dimSeconds = 15.0f;
constexpr int beamFitting = 1645;
constexpr int beamTarget = 589;
constexpr int litBeam = 3578;
constexpr int darkBeam = 3577;
constexpr int beamSpotKind = 17;
constexpr int ritualAltar = 5318;
constexpr float ritualReach = 70.0f;

// The "Torch" template and its light and douse categories; looked up once, by the first light
// that enters the fast area. -1 until then and after a failed lookup: the sounds stay silent.
struct LightSounds {
    bool looked = false;
    int templateId = -1;
    int categories[2] = {-1, -1};
};
LightSounds sounds;

bool isShown(const Item* item)
{
    return (item->flags() & Item::flagShown) != 0;
}

void runTrigger(Item* item, int which)
{
    if (triggerSystem)
        triggerSystem->triggerItem(item, which, 0);
}

void markTorch(const Item* item)
{
    if (Torch* torch = findTorch(item))
        torch->markByHand();
}

// A light in a container takes its lit or dark type only; a row whose two types are one keeps the
// item's own type.
void changeContainedType(Item* item, const LightTypeInfo& info, int type)
{
    UsecodeWorld* world = usecodeWorld();
    // An item that already has the wanted type stops here, which spares a needless refresh of the
    // container gumps.
    if (!world || !(item->flags() & Item::flagContained) || info.litType == info.unlitType || type == item->type())
        return;
    world->setItemType(item, type);
    world->refreshContainerGumps();
}

void lookUpSounds()
{
    UsecodeWorld* world = usecodeWorld();
    if (sounds.looked || !world)
        return;
    // Set before the ids are checked, so a failed lookup is not repeated. Without a world the flag
    // stays false and the next call tries again.
    sounds.looked = true;
    const int id = world->soundTemplateId("Torch");
    const int light = world->soundCategoryId("Reserved 0");
    const int douse = world->soundCategoryId("Reserved 1");
    if (id < 0 || light < 0 || douse < 0)
        return;
    // Stored only when all three ids are valid, so a templateId of 0 or more vouches for both
    // categories.
    sounds.templateId = id;
    sounds.categories[0] = light;
    sounds.categories[1] = douse;
}

void signalNear(const Vector3& point, float radius, int code)
{
    UsecodeWorld* world = usecodeWorld();
    if (!world)
        return;
    std::vector<Item*> found;
    // The list is complete before the first event goes out, so type changes made by the handlers
    // cannot disturb the search.
    world->collectInSquare(point, radius, found, maxSignalled);
    for (Item* item : found) {
        const Type* type = Type::get(item->type());
        if (type && type->baseType == lights::rootType)
            sendUsecodeEvent(item, usecodeEvent::Trigger, nullptr, code, 0);
    }
}

// Gives the beam targets found within reach the wanted type, or creates one beam at the spot when
// there are none. The world pointer is used untested because updateBeams has already checked it.
void beamsAt(Item* fitting, const MeshAttachPoint& spot, float reach, int beamType)
{
    UsecodeWorld* world = usecodeWorld();
    const Vector3 at = spot.getPosition();
    std::vector<Item*> found;
    world->collectInSquare(at, reach, found, 62);
    bool any = false;
    for (Item* item : found) {
        const Type* type = Type::get(item->type());
        if (item == fitting || !type || type->baseType != beamTarget)
            continue;
        world->setItemType(item, beamType);
        item->setFlags(item->flags() | lights::flagRefill);
        any = true;
    }
    if (!any)
        world->createItem(beamType, WorldPoint(static_cast<int>(at.x), static_cast<int>(at.y), static_cast<int>(at.z)),
                          Quaternion(), 4);
}

// A light with property 61 starts the bind ritual at the first ritual altar (exactly type 5318)
// within 70 units.
void startBindRitualNear(Item* light)
{
    UsecodeWorld* world = usecodeWorld();
    std::vector<Item*> found;
    world->collectInSquare(Vector3::fromPosition(world->position(light)), ritualReach, found, maxSignalled);
    // The first match in the list is taken, whatever its distance, and the return keeps a second
    // altar from starting another ritual.
    for (Item* item : found)
        if (item->type() == ritualAltar) {
            world->startBindRitual(item);
            return;
        }
}

} // namespace lightsources

LightTypeInfo getLightTypeInfo(const Item* item)
{
    const UsecodeWorld* world = usecodeWorld();
    return lightTypeRow(item->type(), item->flags(), world && world->poofFlames());
}

std::uint16_t getBurnLeft(const Item* item)
{
    // The type decides first: a light that never burns out ignores the stored property, even a 0
    // left by a BurnOut signal. Without a world the other types read as 0, so lightItem refuses
    // them.
    if (getLightTypeInfo(item).burnTime == lights::neverBurnsOut)
        return lights::neverBurnsOut;
    const UsecodeWorld* world = usecodeWorld();
    return static_cast<std::uint16_t>(world ? world->getProperty(item, lights::propertyBurnLeft) : 0);
}

void setBurnLeft(Item* item, int seconds)
{
    if (UsecodeWorld* world = usecodeWorld())
        world->setProperty(item, lights::propertyBurnLeft, seconds);
}

void attachItemLight(Item* item, float intensity, int relight)
{
    ItemLights::remove(item, false);
    UsecodeWorld* world = usecodeWorld();
    PointLight light;
    if (!world || !pointLightRow(item->type(), intensity, world->orientation(item), light))
        return;
    const std::int32_t radius = world->getProperty(item, lights::propertyRadius);
    // A positive property replaces the row's radius outright, so the reach of such a light no
    // longer follows the intensity; its colours still do.
    if (radius > 0)
        light.params.radius = static_cast<float>(radius);
    ItemLights::attach(item, light.params, light.flicker, light.offset, relight != 0);
}

void removeItemLight(Item* item)
{
    ItemLights::remove(item, false);
}

void lightItem(Item* item)
{
    if (getBurnLeft(item) == 0)
        return;
    // Set even for an item that is not shown, so that the fast-area handler can light it later.
    // updateBeams also reads this flag, so it must be set before that call.
    item->setFlags(item->flags() | lights::flagLit);
    const LightTypeInfo info = getLightTypeInfo(item);
    if (!lightsources::isShown(item)) {
        lightsources::changeContainedType(item, info, info.litType);
        return;
    }
    const std::uint16_t left = getBurnLeft(item);
    // Below 15 seconds the light dims in proportion: 6 seconds left give 6/15 = 0.4, while 15 or
    // more give 1.
    const float intensity =
        left < lightsources::dimSeconds ? static_cast<float>(left) * (1.0f / lightsources::dimSeconds) : 1.0f;
    attachItemLight(item, intensity, 1);
    UsecodeWorld* world = usecodeWorld();
    if (info.litType != info.unlitType && world)
        world->setItemType(item, info.litType);
    // This also runs on items that are already lit, as on entering the fast area, so flames from
    // an earlier call are removed before new ones are made.
    removeFlames(item);
    if (info.flameType != -1)
        createFlames(item);
    if (item->type() == lightsources::beamFitting)
        updateBeams(item);
    if (Torch* torch = findTorch(item))
        torch->setLit();
    if (world && world->getProperty(item, lights::propertyRitual) != 0)
        lightsources::startBindRitualNear(item);
    logMessage("light: %d lit\n", item->type());
    lightsources::runTrigger(item, 0);
}

void douseItem(Item* item)
{
    // Cleared first because updateBeams reads it to choose the dark beam. An item that is not
    // shown gets no further than this flag and, inside a container, its dark type; trigger 1 does
    // not run for it.
    item->setFlags(item->flags() & ~lights::flagLit);
    const LightTypeInfo info = getLightTypeInfo(item);
    if (!lightsources::isShown(item)) {
        lightsources::changeContainedType(item, info, info.unlitType);
        return;
    }
    removeItemLight(item);
    UsecodeWorld* world = usecodeWorld();
    if (info.litType != info.unlitType && world)
        world->setItemType(item, info.unlitType);
    if (info.flameType != -1)
        removeFlames(item);
    if (item->type() == lightsources::beamFitting)
        updateBeams(item);
    if (Torch* torch = findTorch(item))
        torch->clearLit();
    logMessage("light: %d doused\n", item->type());
    lightsources::runTrigger(item, 1);
}

void playLightSound(Item* item, int category)
{
    UsecodeWorld* world = usecodeWorld();
    // The category indexes a two-element array, hence the range check. The row is that of the type
    // the item has now, after any swap by lightItem or douseItem.
    if (!world || lightsources::sounds.templateId < 0 || category < 0 || category > 1 ||
        !getLightTypeInfo(item).playsSounds)
        return;
    world->playItemTemplateSound(item, lightsources::sounds.templateId, lightsources::sounds.categories[category]);
}

void resetLightSounds()
{
    lightsources::sounds = lightsources::LightSounds{};
}

void douseLightsNear(const Vector3& point, float radius)
{
    lightsources::signalNear(point, radius, lights::signal::Douse);
}

void lightLightsNear(const Vector3& point, float radius)
{
    lightsources::signalNear(point, radius, lights::signal::Light);
}

void flareLightsNear(const Vector3& point, float radius)
{
    lightsources::signalNear(point, radius, lights::signal::Flare);
}

// Both attach points must be valid before either beam is touched. Targets are sought within 10
// units of the first and 50 of the second, and the lit flag picks type 3578 or 3577 for both.
void updateBeams(Item* item)
{
    if (!usecodeWorld() || !lightsources::isShown(item))
        return;
    const MeshAttachPoint first(item, lightsources::beamSpotKind, 0);
    if (!first.isValid())
        return;
    const MeshAttachPoint second = findNextAttachPoint(item, first);
    if (!second.isValid())
        return;
    const int beam = (item->flags() & lights::flagLit) ? lightsources::litBeam : lightsources::darkBeam;
    lightsources::beamsAt(item, first, 10.0f, beam);
    lightsources::beamsAt(item, second, 50.0f, beam);
}

void lightSignalHandler(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    const bool lit = (item->flags() & lights::flagLit) != 0;
    // Douse and Light do nothing to an item already in that state, while Toggle acts either way.
    switch (args->arg) {
    case lights::signal::Toggle:
        if (lit) {
            douseItem(item);
            playLightSound(item, 1);
        } else {
            lightItem(item);
            playLightSound(item, 0);
        }
        lightsources::markTorch(item);
        break;
    case lights::signal::Douse:
        if (lit) {
            douseItem(item);
            playLightSound(item, 1);
            lightsources::markTorch(item);
        }
        break;
    case lights::signal::Light:
        if (!lit) {
            lightItem(item);
            playLightSound(item, 0);
            lightsources::markTorch(item);
        }
        break;
    case lights::signal::Flare:
        if (lit && getLightTypeInfo(item).canFlare)
            if (Torch* torch = findTorch(item))
                torch->flare();
        break;
    case lights::signal::BurnOut:
        // Emptied before dousing, so a light whose type burns out cannot be lit again until it is
        // refilled.
        setBurnLeft(item, 0);
        douseItem(item);
        playLightSound(item, 1);
        break;
    case lights::signal::Refill:
        // Resets the time only, to 240 seconds for type 576 for example; a dark light stays dark.
        setBurnLeft(item, getLightTypeInfo(item).burnTime);
        break;
    default:
        break;
    }
}

void lightUseHandler(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    const LightTypeInfo info = getLightTypeInfo(item);
    const bool lit = (item->flags() & lights::flagLit) != 0;
    // args goes on unchanged, so its arg names the signal, with 0 toggling. When the row does not
    // allow this use, trigger 0 runs instead and no signal is handled.
    if ((lit && info.useDouses) || (!lit && info.useLights))
        lightSignalHandler(args);
    else
        lightsources::runTrigger(item, 0);
}

void lightDamageHandler(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item))
        return;
    // Fire and lightning are tested before cold, so a value of 0xC0, fire and cold together,
    // lights the item.
    if (args->value & (lightsources::fireDamage | lightsources::lightningDamage))
        args->arg = lights::signal::Light;
    else if (args->value & lightsources::coldDamage)
        args->arg = lights::signal::Douse;
    else
        return;
    lightSignalHandler(args);
    // For these two signals lightSignalHandler marks the torch only on a change of state; this
    // call also marks one that the hit left as it was.
    lightsources::markTorch(item);
}

void lightFastAreaHandler(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!Item::isLive(item) || (item->flags() & lights::flagIgnored))
        return;
    lightsources::lookUpSounds();
    if (args->arg == 1) {
        UsecodeWorld* world = usecodeWorld();
        if (Element* model = world ? world->element(item) : nullptr)
            model->update();
        // An earlier Torch is killed first, so a repeated event does not leave two. The new one is
        // made before the lighting step because lightItem and douseItem report the state to the
        // Torch that findTorch returns.
        killItemProcesses(item, Torch::type);
        new Torch(item);
        // Must come before lightItem, which refuses a light with 0 seconds left. flagRefill stays
        // set and refills at each entry; flagRefillOnce is spent here.
        if (item->flags() & (lights::flagRefill | lights::flagRefillOnce)) {
            setBurnLeft(item, getLightTypeInfo(item).burnTime);
            item->setFlags(item->flags() & ~lights::flagRefillOnce);
        }
        // The state is applied again even though it has not changed, so a shown item's trigger 0
        // or 1 runs on entry as well.
        if (item->flags() & lights::flagLit)
            lightItem(item);
        else
            douseItem(item);
        return;
    }
    // The lit flag is left alone on leaving, so the next entry knows which state to restore.
    if (args->arg == 0) {
        killItemProcesses(item, Torch::type);
        removeItemLight(item);
        removeFlames(item);
    }
}
