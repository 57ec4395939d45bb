/*
 * Connects usecode events to moving platforms, floating lanterns and the trigger system. Fast-area
 * events create or destroy the support or light of an item, and contact events add or remove
 * riders and then run one of the item's trigger scripts. The handlers keep no state of their own:
 * MovingSupport and ItemLights hold what belongs to an item, and the command word is stored on the
 * item itself. installSupportUsecode registers the loaders and the path hook, so saved supports
 * can be loaded only after it has run.
 */
#include "usecode/SupportUsecodeHandlers.h"

#include "core/CrashBox.h"
#include "motion/supports/FloatingPlatform.h"
#include "motion/supports/LevitationPlatform.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "motion/supports/PathPlatform.h"
#include "scene/LightSource.h"
#include "usecode/ItemLights.h"
#include "usecode/TriggerSystem.h"
#include "usecode/VehicleUsecodeHandlers.h"
#include "world/Item.h"

namespace supportusecodehandlers {

// Does nothing while there is no trigger system, so contacts and path ends can be handled without
// one.
void runTrigger(Item* item, int which)
{
    if (triggerSystem && item)
        triggerSystem->triggerItem(item, which, 0);
}

// Entering the fast area makes the platform's support, leaving deletes it.
template <typename Support>
void supportFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    // Only 1 counts as entering. The lookup keeps a repeated signal from giving the item a second
    // support.
    if (args->arg == 1) {
        if (!MovingSupport::findBySupport(item))
            new Support(item);
    } else {
        MovingSupport::destroyForItem(item);
    }
}

} // namespace supportusecodehandlers

void pathPlatformFastArea(UsecodeArgs* args)
{
    supportusecodehandlers::supportFastArea<PathPlatform>(args);
}

void floatingPlatformFastArea(UsecodeArgs* args)
{
    supportusecodehandlers::supportFastArea<FloatingPlatform>(args);
}

void lanternFastArea(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    if (args->arg != 1) {
        ItemLights::remove(item);
        return;
    }
    NewFloatingLanthorn::start(item);
    // A point light coloured by the lantern's type.
    struct Glow {
        // Two item types share each colour.
        int types[2];
        int red, green, blue;
    };
    static constexpr Glow glows[] = {{{1015, 3632}, 255, 255, 32},
                                     {{1016, 3635}, 255, 32, 32},
                                     {{1017, 3633}, 32, 255, 64},
                                     {{1018, 3634}, 255, 32, 255}};
    LightSource::Params params;
    params.radius = 400.0f;
    // A type missing from the table keeps the default colour of Params but still gets a light of
    // radius 400. Type 3633, for example, matches the third row and glows green.
    for (const Glow& glow : glows)
        if (glow.types[0] == item->type() || glow.types[1] == item->type()) {
            params.red = glow.red;
            params.green = glow.green;
            params.blue = glow.blue;
        }
    ItemLights::attach(item, params);
}

void platformContact(UsecodeArgs* args)
{
    Item* item = args->item.get();
    Item* other = args->other.get();
    if (!item || !other)
        return;
    if (args->value == contactBegan) {
        // The script runs only if the rider was really added, so a refused one sets nothing off.
        // The same holds for script 1 on removal.
        if (MovingSupport::addRider(item, other)) {
            // Characters only: an item coming to rest on the platform is no news.
            if (other->type() < MovingSupport::firstItemType)
                logMessage("platform: %d carries NPC %d", item->type(), other->type());
            supportusecodehandlers::runTrigger(item, 0);
        }
    } else if (MovingSupport::removeRider(item, other)) {
        supportusecodehandlers::runTrigger(item, 1);
    }
}

void storeCommandWord(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item)
        return;
    // The flag goes with the property, so a command word of 0 can be told from no command.
    item->setFlags(item->flags() | PathPlatform::flagCommand);
    item->setProperty(PathPlatform::commandProperty, args->arg);
}

void contactEndLeavesSupport(UsecodeArgs* args)
{
    Item* item = args->item.get();
    if (!item || args->value != contactEnded)
        return;
    // The result is ignored, unlike in platformContact: script 1 runs even if the other item was
    // no rider.
    MovingSupport::removeRider(item, args->other.get());
    supportusecodehandlers::runTrigger(item, 1);
}

void installSupportUsecode()
{
    PathPlatform::registerLoader();
    FloatingPlatform::registerLoader();
    LevitationPlatform::registerLoader();
    installVehicleUsecode();
    // The path code reaches the trigger system through this hook and passes the script number on
    // unchanged.
    WaypointPath::setTriggerHook([](Item* item, int script) { supportusecodehandlers::runTrigger(item, script); });
}
