#include "shell/DefaultedHooks.h"

namespace {

// A clock hook that only tests replace: unset, the reader takes the platform's tick count, which
// is the game's clock.
constexpr const char* TestClock = "a test's clock: unset, it reads the platform's tick count, the game's own clock";
// A usecode world method whose body in the usecode library works on the world model itself: the
// game's answer, which the game's world has no better one for.
constexpr const char* WorldModel = "the interface's own body works on the world model itself and is the game's "
                                   "behaviour; only tests' worlds answer otherwise";

constexpr DefaultedHook defaulted[] = {
    {"SoundSettings", "tickCount", TestClock},
    {"beast", "tickSource", TestClock},
    {"RoamingCombatant", "tickCount", TestClock},
    {"GoblinCombatant", "tickCount", TestClock},
    {"LicheCombatant", "tickCount", TestClock},
    {"MonsterCombatant", "tickCount", TestClock},
    {"AvatarTorch", "tickCount", TestClock},
    {"CombatSystem", "tickCount", TestClock},
    {"ContinuousBloodSpurt", "tickCount", TestClock},
    {"StrikeZoneDebug", "tickCount", TestClock},
    {"CameraEffectHooks", "now", TestClock},
    {"AvatarTorch", "bearerTravelType",
     "unset, the torch reads the travel type of the bearer's own movement controller, which is the game's answer"},
    {"BreastplateOfRegeneration", "frameMs",
     "unset, the breastplate takes the combat system's frame step, the frame's world step in the game"},
    {"MechanismHooks", "fireTrigger",
     "unset, a mechanism runs the item's trigger through the game's trigger system, which is what the game does"},
    {"MechanismHooks", "startGateEffect",
     "unset, a skygate starts spell effect 40 through the effects system's own factory, the game's effect"},
    {"TriggerEffectHooks", "seatOnMount",
     "unset, trigger effect 22 seats the avatar on the mount's attachment point itself, the game's own seat"},
    {"UsecodeWorld", "stopAvatar",
     "the interface's body stops the avatar through the game's avatar control, as the game does"},
    {"UsecodeWorld", "destroyItem", WorldModel},
    {"UsecodeWorld", "createItem", WorldModel},
    {"UsecodeWorld", "setItemType", WorldModel},
    {"UsecodeWorld", "setAppearance", WorldModel},
    {"UsecodeWorld", "playNamedSound", WorldModel},
    {"UsecodeWorld", "isItemSoundPlaying", WorldModel},
    {"UsecodeWorld", "isLoadedCell", WorldModel},
    {"UsecodeWorld", "lowerByOne", WorldModel},
    {"UsecodeWorld", "rebuildPhysicsBody", WorldModel},
    {"UsecodeWorld", "findNearestCreature", WorldModel},
    {"UsecodeWorld", "makeHostile", WorldModel},
    {"UsecodeWorld", "turnToward", WorldModel},
    {"UsecodeWorld", "setEngaged", WorldModel},
    {"UsecodeWorld", "refileFootprint", WorldModel},
    {"UsecodeWorld", "avatarGoldRoom", WorldModel},
    {"UsecodeWorld", "placeNearestFree", WorldModel},
    {"UsecodeWorld", "npcItem", WorldModel},
};

} // namespace

std::span<const DefaultedHook> defaultedHooks()
{
    return defaulted;
}
