/*
 * Answers the weather's questions by reading the game's globals at the moment of the call, so
 * nothing here goes stale when the map, the view or the avatar changes. The helpers in the
 * namespace do the shared null tests, and a missing owner yields a neutral answer such as 0, -1 or
 * an empty optional. Sounds go in steps: a name is turned into a template or category id,
 * playTemplate starts the sample and fills in a key, and that key then steers or stops it.
 */
#include "shell/GameWeatherWorld.h"

#include "audio/SoundManager.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundDatabase.h"
#include "core/GameState.h"
#include "motion/collision/CollisionObject.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/spaces/SpaceTreeNode.h"
#include "scene/CameraController.h"
#include "scene/Element.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/GameSetup.h"
#include "shell/PartClocks.h"
#include "shell/GameTime.h"
#include "shell/WorldClock.h"
#include "usecode/TriggerEffects.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/Type.h"

#include <cstring>

namespace gameweatherworld {

WorldView* view()
{
    return gameApp ? gameApp->worldView : nullptr;
}

GameMap* map()
{
    return gameApp ? gameApp->currentMap : nullptr;
}

bool soundOn()
{
    // The manager is tested here as well as the switch, so callers may use soundManager directly
    // once this is true.
    return soundSwitch && soundManager;
}

// The collision object of the avatar's shown model, or null.
CollisionObject* avatarBody()
{
    return gameApp && globalPhysics ? CollisionObject::ofShownItem(gameApp->getAvatar()) : nullptr;
}

} // namespace gameweatherworld

GameWeatherWorld& GameWeatherWorld::instance()
{
    // Built on the first call and destroyed at program exit, when the destructor uninstalls it.
    static GameWeatherWorld world;
    return world;
}

// The program ends: nothing may reach this world after it.
GameWeatherWorld::~GameWeatherWorld()
{
    WeatherWorld::install(nullptr);
}

bool GameWeatherWorld::running()
{
    return gameApp != nullptr;
}

int GameWeatherWorld::mapNumber()
{
    return gameweatherworld::map() ? gameweatherworld::map()->number : -1;
}

int GameWeatherWorld::terrainFlags()
{
    return gameweatherworld::map() ? static_cast<int>(gameweatherworld::map()->flags) : 0;
}

int GameWeatherWorld::gameMode()
{
    // The :: is needed: without it the name would mean this method instead of the global variable.
    return ::gameMode;
}

std::uint32_t GameWeatherWorld::clockTime()
{
    return worldClock ? worldClock->clock.timeOfDay : 0;
}

std::int32_t GameWeatherWorld::day()
{
    return worldClock ? worldClock->clock.day : 0;
}

std::uint32_t GameWeatherWorld::frameStepMs()
{
    return frameStep;
}

std::uint32_t GameWeatherWorld::tickCount()
{
    return partclocks::now();
}

bool GameWeatherWorld::cinematicActive()
{
    return isCinematicActive();
}

Vector3 GameWeatherWorld::cameraPosition()
{
    return cameraEye();
}

Vector3 GameWeatherWorld::cameraEye()
{
    return gameweatherworld::view() ? gameweatherworld::view()->eye() : Vector3();
}

Vector3 GameWeatherWorld::cameraTarget()
{
    return gameweatherworld::view() ? gameweatherworld::view()->target() : Vector3();
}

Vector3 GameWeatherWorld::viewDirection()
{
    if (!gameweatherworld::view())
        return {0.0f, 1.0f, 0.0f};
    // The direction is the step from eye to target divided by its length: eye (0, 0, 0) and target
    // (3, 0, 4) give length 5 and (0.6, 0, 0.8). When both points coincide there is nothing to
    // divide by, so the answer is the same +y direction as without a view.
    const Vector3 d = gameweatherworld::view()->target() - gameweatherworld::view()->eye();
    const float length = d.length();
    return length > 0.0f ? d / length : Vector3(0.0f, 1.0f, 0.0f);
}

int GameWeatherWorld::cameraDistance()
{
    return gameweatherworld::view() ? gameweatherworld::view()->getCameraDistance() : 0;
}

bool GameWeatherWorld::underwater()
{
    return gameApp && gameApp->camera && gameApp->camera->underwater != 0;
}

int GameWeatherWorld::cellAttribute(const Vector3& at)
{
    return gameweatherworld::map() ? gameweatherworld::map()->getCellAttribute(at.x, at.y) : 0;
}

std::optional<float> GameWeatherWorld::waterSurface(float x, float y)
{
    // An empty result, unlike 0, cannot be taken for a surface at height 0.
    if (!gameweatherworld::map())
        return std::nullopt;
    return gameweatherworld::map()->getWaterSurface(x, y);
}

std::optional<Vector3> GameWeatherWorld::avatarPosition()
{
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (!avatar)
        return std::nullopt;
    return Vector3::fromPosition(avatar->getWorldPosition());
}

// Only null is caught here, so a caller that keeps an item pointer must make sure the item still
// exists.
std::optional<Vector3> GameWeatherWorld::itemPosition(Item* item)
{
    if (!item)
        return std::nullopt;
    return Vector3::fromPosition(item->getWorldPosition());
}

std::int32_t GameWeatherWorld::itemProperty(Item* item, int id)
{
    return item ? item->getProperty(id) : 0;
}

// The weather latch (set by a trigger) keeps the rain from looking at the avatar's body.
bool GameWeatherWorld::avatarHasBody()
{
    return !weatherLatch && gameweatherworld::avatarBody();
}

// Under cover: an enclosed space holds the point above the avatar's head.
bool GameWeatherWorld::avatarCovered()
{
    const std::optional<Vector3> at = avatarPosition();
    // An avatar at height 50 is tested at height 250. Without an avatar the answer is false.
    return at && insideSpace(*at + Vector3(0.0f, 0.0f, 200.0f));
}

float GameWeatherWorld::sweepAvatarBody(const Vector3& from, const Vector3& to, Vector3& stop)
{
    // Set first so that a missing body leaves a complete answer: the path ends at its goal and 1
    // says that all of it is free. The weather latch is not looked at here, only in avatarHasBody,
    // so callers have to ask that first if the latch is to count.
    stop = to;
    CollisionObject* body = gameweatherworld::avatarBody();
    return body ? body->sweep(stop, from, to, 1.0f, 0) : 1.0f;
}

bool GameWeatherWorld::insideSpace(const Vector3& point)
{
    // The space tree may have no root yet, which counts as being outside.
    return enclosedSpaceSystem && enclosedSpaceSystem->root() && enclosedSpaceSystem->root()->findSpace(point);
}

bool GameWeatherWorld::soundTemplate(const char* name, std::int32_t& id)
{
    SoundTemplateHeader header;
    // findByName reports success with 0. On failure id keeps the caller's value, so the result
    // must be checked before id is used.
    if (!sfxTemplateFile || sfxTemplateFile->findByName(name, &header) != 0)
        return false;
    id = static_cast<std::int32_t>(header.id);
    return true;
}

bool GameWeatherWorld::soundCategory(const char* name, std::uint8_t& id)
{
    SfxCategoryRecord record;
    if (!sfxCategoryFile || sfxCategoryFile->findByName(name, &record) != 0)
        return false;
    id = record.id;
    return true;
}

int GameWeatherWorld::playTemplate(std::int32_t id, std::uint8_t category, bool loop, std::int32_t& key)
{
    // Sound being off is tested before the id, so id -1 gives 2 with sound off and 1 with sound
    // on. Both early returns leave key as it was.
    if (!gameweatherworld::soundOn())
        return 2;
    if (id < 0)
        return 1;
    return soundManager->playTemplate(id, category, loop, &key);
}

void GameWeatherWorld::stopSample(std::int32_t key)
{
    // Key 0 stands for no sample and is ignored, so a caller can start its key at 0 and call this
    // without checking. The volume and pitch setters follow the same rule.
    if (gameweatherworld::soundOn() && key)
        soundManager->stopSample(key);
}

void GameWeatherWorld::setSampleVolume(std::int32_t key, int percent)
{
    if (gameweatherworld::soundOn() && key)
        soundManager->setSampleVolume(key, percent);
}

void GameWeatherWorld::setSamplePitch(std::int32_t key, int pitch)
{
    if (gameweatherworld::soundOn() && key)
        soundManager->setSamplePitch(key, pitch);
}

std::unique_ptr<Element> GameWeatherWorld::buildTypeElement(int type)
{
    const Type* record = Type::get(type);
    // Appearance 0 means the type has no model, so callers must expect null.
    if (!record || record->defaultAppearance == 0)
        return nullptr;
    // The caller owns the new element, which is deleted along with the returned pointer.
    return std::unique_ptr<Element>(getAppearanceElement(record->defaultAppearance));
}

bool GameWeatherWorld::highResolutionSky()
{
    // The setting alone is not enough: with the mip map level at 2 or higher the answer is false
    // even when it is on.
    return gameSettings.hiResSky.value != 0 && gameSettings.gameMipMapLevel.value < 2;
}
