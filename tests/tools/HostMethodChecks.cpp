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
template <typename Method, typename Class> struct DeclaringClass<Method Class::*> {
    using type = Class;
};

} // namespace

#define OVERRIDE(game, interface, method)                                                                             \
    {#interface "::" #method, std::is_same_v<DeclaringClass<decltype(&game::method)>::type, game>}

const std::vector<HostInterface>& hostInterfaces()
{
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
    static const std::vector<HostMethodCheck> checks = {
        OVERRIDE(GamePoofWorld, PoofWorld, frameStepMs),
        OVERRIDE(GamePoofWorld, PoofWorld, createItem),
        OVERRIDE(GamePoofWorld, PoofWorld, destroyItem),
        OVERRIDE(GamePoofWorld, PoofWorld, isVisible),
        OVERRIDE(GamePoofWorld, PoofWorld, itemPosition),
        OVERRIDE(GamePoofWorld, PoofWorld, moveWithCollision),
        OVERRIDE(GamePoofWorld, PoofWorld, slideTo),
        OVERRIDE(GamePoofWorld, PoofWorld, setOrientation),
        OVERRIDE(GamePoofWorld, PoofWorld, getScale),
        OVERRIDE(GamePoofWorld, PoofWorld, setScale),
        OVERRIDE(GamePoofWorld, PoofWorld, setType),
        OVERRIDE(GamePoofWorld, PoofWorld, getProperty),
        OVERRIDE(GamePoofWorld, PoofWorld, setProperty),
        OVERRIDE(GamePoofWorld, PoofWorld, setFlagWord),
        OVERRIDE(GamePoofWorld, PoofWorld, updateFootprint),
        OVERRIDE(GamePoofWorld, PoofWorld, ignoreCollisionWith),
        OVERRIDE(GamePoofWorld, PoofWorld, rebuildPhysicsBody),
        OVERRIDE(GamePoofWorld, PoofWorld, appearanceOf),
        OVERRIDE(GamePoofWorld, PoofWorld, modelPosition),
        OVERRIDE(GamePoofWorld, PoofWorld, modelHeight),
        OVERRIDE(GamePoofWorld, PoofWorld, modelRadius),
        OVERRIDE(GamePoofWorld, PoofWorld, nodePosition),
        OVERRIDE(GamePoofWorld, PoofWorld, colourFactors),
        OVERRIDE(GamePoofWorld, PoofWorld, setColourFactors),
        OVERRIDE(GamePoofWorld, PoofWorld, meshAttachPoint),
        OVERRIDE(GamePoofWorld, PoofWorld, hardpoint),
        OVERRIDE(GamePoofWorld, PoofWorld, startAnimation),
        OVERRIDE(GamePoofWorld, PoofWorld, npcYaw),
        OVERRIDE(GamePoofWorld, PoofWorld, hangModel),
        OVERRIDE(GamePoofWorld, PoofWorld, hungNodeExists),
        OVERRIDE(GamePoofWorld, PoofWorld, hungNodePosition),
        OVERRIDE(GamePoofWorld, PoofWorld, setHungNodeScale),
        OVERRIDE(GamePoofWorld, PoofWorld, setHungNodeAlpha),
        OVERRIDE(GamePoofWorld, PoofWorld, unhangModel),
        OVERRIDE(GamePoofWorld, PoofWorld, groundHeight),
        OVERRIDE(GamePoofWorld, PoofWorld, waterHeight),
        OVERRIDE(GamePoofWorld, PoofWorld, traceMovement),
        OVERRIDE(GamePoofWorld, PoofWorld, applyAreaDamage),
        OVERRIDE(GamePoofWorld, PoofWorld, addLight),
        OVERRIDE(GamePoofWorld, PoofWorld, removeLight),
        OVERRIDE(GamePoofWorld, PoofWorld, findItemLight),
        OVERRIDE(GamePoofWorld, PoofWorld, invalidateAroundLight),
        OVERRIDE(GamePoofWorld, PoofWorld, playTemplate),
        OVERRIDE(GamePoofWorld, PoofWorld, playItemSound),
        OVERRIDE(GamePoofWorld, PoofWorld, stopSample),
        OVERRIDE(GamePoofWorld, PoofWorld, removeItemSounds),
        OVERRIDE(GamePoofWorld, PoofWorld, overlay),
        OVERRIDE(GamePoofWorld, PoofWorld, cameraPosition),
        OVERRIDE(GamePoofWorld, PoofWorld, startTremor),
        OVERRIDE(GamePoofWorld, PoofWorld, requestScreenshot),
        OVERRIDE(GamePoofWorld, PoofWorld, soundTemplate),
        OVERRIDE(GamePoofWorld, PoofWorld, soundCategory),
        OVERRIDE(GamePoofWorld, PoofWorld, registryNumber),
        OVERRIDE(GamePoofWorld, PoofWorld, language),
        OVERRIDE(GameWeatherWorld, WeatherWorld, running),
        OVERRIDE(GameWeatherWorld, WeatherWorld, mapNumber),
        OVERRIDE(GameWeatherWorld, WeatherWorld, terrainFlags),
        OVERRIDE(GameWeatherWorld, WeatherWorld, gameMode),
        OVERRIDE(GameWeatherWorld, WeatherWorld, clockTime),
        OVERRIDE(GameWeatherWorld, WeatherWorld, day),
        OVERRIDE(GameWeatherWorld, WeatherWorld, frameStepMs),
        OVERRIDE(GameWeatherWorld, WeatherWorld, tickCount),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cinematicActive),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cameraPosition),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cameraEye),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cameraTarget),
        OVERRIDE(GameWeatherWorld, WeatherWorld, viewDirection),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cameraDistance),
        OVERRIDE(GameWeatherWorld, WeatherWorld, underwater),
        OVERRIDE(GameWeatherWorld, WeatherWorld, cellAttribute),
        OVERRIDE(GameWeatherWorld, WeatherWorld, waterSurface),
        OVERRIDE(GameWeatherWorld, WeatherWorld, avatarPosition),
        OVERRIDE(GameWeatherWorld, WeatherWorld, itemPosition),
        OVERRIDE(GameWeatherWorld, WeatherWorld, itemProperty),
        OVERRIDE(GameWeatherWorld, WeatherWorld, avatarHasBody),
        OVERRIDE(GameWeatherWorld, WeatherWorld, avatarCovered),
        OVERRIDE(GameWeatherWorld, WeatherWorld, sweepAvatarBody),
        OVERRIDE(GameWeatherWorld, WeatherWorld, insideSpace),
        OVERRIDE(GameWeatherWorld, WeatherWorld, soundTemplate),
        OVERRIDE(GameWeatherWorld, WeatherWorld, soundCategory),
        OVERRIDE(GameWeatherWorld, WeatherWorld, playTemplate),
        OVERRIDE(GameWeatherWorld, WeatherWorld, stopSample),
        OVERRIDE(GameWeatherWorld, WeatherWorld, setSampleVolume),
        OVERRIDE(GameWeatherWorld, WeatherWorld, setSamplePitch),
        OVERRIDE(GameWeatherWorld, WeatherWorld, buildTypeElement),
        OVERRIDE(GameWeatherWorld, WeatherWorld, highResolutionSky),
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
        OVERRIDE(GameSoundWorld, SoundWorld, itemFlags),
        OVERRIDE(GameSoundWorld, SoundWorld, itemPosition),
        OVERRIDE(GameSoundWorld, SoundWorld, associationTemplate),
        OVERRIDE(GameSoundWorld, SoundWorld, itemContents),
        OVERRIDE(GameSoundWorld, SoundWorld, typeName),
        OVERRIDE(GameSoundWorld, SoundWorld, playItemCategory),
        OVERRIDE(GameSoundWorld, SoundWorld, itemSoundPlaying),
        OVERRIDE(GameSoundWorld, SoundWorld, listenerSpace),
        OVERRIDE(GameSoundWorld, SoundWorld, spaceSoundWord),
    };
    return checks;
}

#undef OVERRIDE

} // namespace hookinventory
