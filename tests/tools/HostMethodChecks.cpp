/*
 * Builds two fixed tables about the game's host classes: one pairs each listed interface with its
 * header and game class as plain text, the other records per method whether the game class
 * declares it itself. The second answer comes from the type of a member pointer, so no host object
 * is created and no game has to run. Both tables are handed out by const reference and are
 * independent of each other.
 */
#include "tests/tools/HostMethodChecks.h"

#include <type_traits>

#include "magic/spells/GameWizardEyeHost.h"
#include "shell/GameBookHost.h"
#include "shell/GameHudHost.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameSoundWorld.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/GameViewWorld.h"
#include "shell/GameWeatherWorld.h"
#include "shell/GameWorldMapHost.h"

namespace hookinventory {

namespace {

// The class that declares the method a member pointer points to: the game's class when it
// overrides the method, the interface when the game inherits the default.
template <typename T> struct DeclaringClass;
// Naming an inherited method through the derived class still yields a pointer typed on the base,
// which is what this match extracts. The primary template has no body, so a static method, whose
// address is a plain function pointer, fails to compile.
template <typename Method, typename Class> struct DeclaringClass<Method Class::*> {
    using type = Class;
};

} // namespace

// With GameUsecodeWorld, UsecodeWorld and npcItem the row is "UsecodeWorld::npcItem" and true if
// GameUsecodeWorld declares npcItem, false if it comes from a base. The interface argument only
// supplies text. An overloaded method would make the address ambiguous.
#define OVERRIDE(game, interface, method)                                                                             \
    {#interface "::" #method, std::is_same_v<DeclaringClass<decltype(&game::method)>::type, game>}

const std::vector<HostInterface>& hostInterfaces()
{
    // Built on the first call and kept until exit, so returned references stay valid. The compiler
    // doesn't check these strings against the classes; a rename must be repeated here by hand.
    static const std::vector<HostInterface> hosts = {
        {"BookHost", "ui/BookHost.h", "GameBookHost"},
        {"HudHost", "ui/HudHost.h", "GameHudHost"},
        {"WorldMapHost", "ui/WorldMapHost.h", "GameWorldMapHost"},
        {"CameraWorld", "scene/CameraWorld.h", "GameCameraWorld"},
        {"ItemDragHost", "world/ItemDragHost.h", "GameViewWorld"},
        {"AvatarControlWorld", "npc/AvatarControlWorld.h", "GameAvatarControlWorld"},
        {"PoofWorld", "effects/PoofWorld.h", "GamePoofWorld"},
        {"WeatherWorld", "effects/weather/WeatherWorld.h", "GameWeatherWorld"},
        {"UsecodeWorld", "usecode/UsecodeWorld.h", "GameUsecodeWorld"},
        {"SoundWorld", "audio/SoundWorld.h", "GameSoundWorld"},
        {"WizardEyeHost", "magic/spells/WizardEyeHost.h", "GameWizardEyeHost"},
    };
    return hosts;
}

const std::vector<HostMethodCheck>& hostMethodChecks()
{
    // A method removed or renamed in both classes breaks the build here, while a new one goes
    // unreported until it gets a row.
    static const std::vector<HostMethodCheck> checks = {
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, stopAvatar),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, destroyItem),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, createItem),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, setItemType),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, setAppearance),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, playNamedSound),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, isItemSoundPlaying),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, isLoadedCell),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, lowerByOne),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, rebuildPhysicsBody),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, findNearestCreature),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, makeHostile),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, turnToward),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, setEngaged),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, refileFootprint),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, avatarGoldRoom),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, placeNearestFree),
        OVERRIDE(GameUsecodeWorld, UsecodeWorld, npcItem),
    };
    return checks;
}

#undef OVERRIDE

} // namespace hookinventory
