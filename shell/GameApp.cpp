/*
 * Builds, runs and tears down one game. The constructor makes the view, camera and pointer and
 * installs the hooks through which other modules call back into the game. init then publishes
 * gameApp, picks the start map, opens the window and sets up clock and gumps, and startWorld fills
 * the world, skipping the new-game steps while a save loads. After that tick advances the state
 * and render draws it. The shared gameMode follows this path: 3 after construction, 1 once init
 * succeeds, 2 during onDestroy and 0 after the destructor.
 */
#include "shell/GameApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <vector>

#include "audio/MotionSoundEffectManager.h"
#include "audio/movie/MoviePlayer.h"
#include "audio/SoundManager.h"
#include "core/Canvas.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/ProcessTable.h"
#include "core/window/Framework.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "shell/BookKeyCommands.h"
#include "Gumps/Gump.h"
#include "Gumps/GumpDispatcher.h"
#include "magic/MagicManager.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/supports/MovingSupport.h"
#include "motion/SelectionManager.h"
#include "npc/ActivityScheduleTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/AvatarControl.h"
#include "shell/GameAvatarControlWorld.h"
#include "world/ItemServices.h"
#include "npc/CombatSystem.h"
#include "shell/CombatKeyCommands.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeZoneDebug.h"
#include "platform/win/FileSystem.h"
#include "platform/win/Input.h"
#include "platform/win/MessageQueue.h"
#include "platform/win/Window.h"
#include "render/FogTable.h"
#include "render/GlideRasterizer.h"
#include "render/Rasterizer.h"
#include "scene/RasterizerChoice.h"
#include "scene/CameraController.h"
#include "shell/CameraCommandBindings.h"
#include "shell/SoundKeyCommands.h"
#include "shell/GameAnimationHooks.h"
#include "shell/GameActivityWorld.h"
#include "shell/GameTalkWorld.h"
#include "talk/ConversationEntryState.h"
#include "talk/ConversationProcess.h"
#include "shell/GameArrowWorld.h"
#include "shell/GameMonsterWorld.h"
#include "shell/GameAvatarCombat.h"
#include "shell/GameAvatarMoveHooks.h"
#include "shell/GameHumanoidHooks.h"
#include "shell/GameCameraWorld.h"
#include "shell/GameContactHooks.h"
#include "shell/GameMechanismHooks.h"
#include "shell/GameTriggerEffects.h"
#include "shell/GameVehicleHooks.h"
#include "scene/Element.h"
#include "scene/LightManager.h"
#include "shell/GameLightHooks.h"
#include "usecode/ItemLights.h"
#include "usecode/ItemTranslucency.h"
#include "scene/MousePointer.h"
#include "scene/ScreenPicker.h"
#include "scene/ViewState.h"
#include "scene/WorldView.h"
#include "shell/CameraItemDump.h"
#include "shell/GamePalette.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameSettings.h"
#include "shell/GameSetup.h"
#include "shell/GameTick.h"
#include "shell/GameWater.h"
#include "shell/KeyHook.h"
#include "shell/GameViewCommands.h"
#include "shell/GameViewGump.h"
#include "shell/GameViewWorld.h"
#include "shell/LightingCommands.h"
#include "shell/KeymapManager.h"
#include "shell/MagicCommands.h"
#include "world/ItemCreation.h"
#include "core/SaveStream.h"
#include "core/WorldPoint.h"
#include "shell/SaveGameManager.h"
#include "shell/SaveRoundTrip.h"
#include "shell/SettingLimits.h"
#include "shell/StartupReport.h"
#include "shell/TypeDimensionCache.h"
#include "shell/WorldClock.h"
#include "shell/debug/DebugDrawList.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/AreaTable.h"
#include "world/GameMap.h"
#include "world/MapItemStore.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "ui/ContainerGump.h"
#include "ui/JournalBook.h"
#include "ui/ItemAnchoredGump.h"
#include "ui/VoicedTextGump.h"
#include "world/ItemHandleTable.h"
#include "world/ItemProcess.h"
#include "world/ItemProcessLookup.h"
#include "world/fastarea/FastArea.h"
#include "world/fastarea/TerrainChunkMesh.h"

namespace {

constexpr std::uint32_t StrikeZoneColour = 0xFFFF00FFu; // magenta

// The Glide back end downloads the game palette and keeps its gamma in the settings.
void shareWithGlide()
{
    GlideRasterizer::GameHooks& hooks = GlideRasterizer::gameHooks();
    // Entries beyond the palette's own count stay 0, as does the whole table when no palette is
    // loaded.
    hooks.palette.fill(0);
    if (gamePalette && gamePalette->isLoaded()) {
        const win::LOGPALETTE* record = gamePalette->palette().getRecord();
        for (int i = 0; i < std::min<int>(256, record->palNumEntries); ++i) {
            const win::PALETTEENTRY& e = record->entries()[i];
            // Packed as 0x00RRGGBB: red 255, green 128 and blue 0 give 0xFF8000.
            hooks.palette[std::size_t(i)] = std::uint32_t(e.peRed) << 16 | std::uint32_t(e.peGreen) << 8 | e.peBlue;
        }
    }
    // Red stands for all three keys, because writeGamma stores the same text in each of them.
    hooks.readGamma = [] { return std::string(gameSettings.gammaRed.value); };
    // The three keys are stored in options.ini at once, as the game's other writers do.
    hooks.writeGamma = [](const std::string& text) {
        for (StringSetting* s : {&gameSettings.gammaRed, &gameSettings.gammaGreen, &gameSettings.gammaBlue}) {
            // Text too long for the setting is cut to fit and stays null-terminated.
            std::snprintf(s->value, StringSetting::capacity, "%s", text.c_str());
            if (gameSettings.iniPath[0] != '\0')
                s->write(gameSettings.iniPath);
        }
    };
}

} // namespace

// Set by init, not by the constructor, and cleared in onDestroy or the destructor. Hooks can run
// outside that span, so they test it for null first.
GameApp* gameApp = nullptr;
int carryOverActive = 0;
bool processProfileEnabled = false;

namespace {

// 24 hours of 540,000 units each.
constexpr std::uint32_t clockUnitsPerDay = 12'960'000;

// Minutes of the setting StartTimeOfDay (HHMM) as clock units: 540,000 an hour, 9,000 a minute.
std::uint32_t clockUnitsOfHhmm(int hhmm)
{
    // 1330 splits into 13 and 30 and gives 7,020,000 + 270,000 = 7,290,000. Out-of-range parts are
    // clamped one by one: 1375 counts as 13:59 and 2500 as 23:00.
    const int hours = std::clamp(hhmm / 100, 0, 23);
    const int minutes = std::clamp(hhmm % 100, 0, 59);
    return static_cast<std::uint32_t>(hours) * 540'000u + static_cast<std::uint32_t>(minutes) * 9'000u;
}

// The crash box's view of the game: it gives the screen back and names where the avatar is.
void releaseWorldViewForCrash()
{
    // Acts only during play and only while a view exists. The fast area, gump dispatcher, weather
    // system and anchored gumps drop their pointer to the view before it is deleted.
    if (gameMode != 1 || !gameApp || !gameApp->worldView)
        return;
    if (fastArea && fastArea->view() == gameApp->worldView)
        fastArea->update(nullptr, nullptr, false, false);
    if (gumpDispatcher)
        gumpDispatcher->setWorldView(nullptr);
    weatherSystem.forgetView(gameApp->worldView);
    ItemAnchoredGump::setWorldView(nullptr);
    delete gameApp->worldView;
    // With the pointer null, a second call returns at the first check instead of deleting the view
    // again.
    gameApp->worldView = nullptr;
}

// The avatar's item where it stands now; without one, the place its record was last given.
bool avatarLocationForCrash(int* map, float pos[3])
{
    // Without NPC data the map is -1 and pos is left as the caller filled it.
    if (!gameApp)
        return false;
    *map = npcData ? npcData->avatarMap() : -1;
    if (const Item* avatar = gameApp->getAvatar()) {
        const WorldPoint at = avatar->getWorldPosition();
        pos[0] = static_cast<float>(at.x);
        pos[1] = static_cast<float>(at.y);
        pos[2] = static_cast<float>(at.z);
    } else if (npcData) {
        for (int i = 0; i < 3; ++i)
            pos[i] = npcData->avatarPosition()[static_cast<std::size_t>(i)];
    }
    return true;
}

} // namespace

// Bit 0 set with bit 1 clear selects the dungeon distance for both planes: flags 1 takes it, while
// flags 0, 2 and 3 take the far and middle settings. applyMapFlags makes the same distinction for
// the camera.
void clippingDistancesFor(std::uint32_t mapFlags, float& far, float& middle)
{
    const bool dungeon = (mapFlags & 1u) != 0 && (mapFlags & 2u) == 0;
    if (dungeon) {
        far = middle = static_cast<float>(gameSettings.dungeonClippingPlaneDistance.value);
    } else {
        far = static_cast<float>(gameSettings.farClippingPlaneDistance.value);
        middle = static_cast<float>(gameSettings.middleClippingPlaneDistance.value);
    }
}

void gameScreenSize(int& width, int& height)
{
    // At least 640 x 480, at most what the display shows (and never less than the least).
    const int displayWidth = win::getSystemMetrics(win::SM_CXSCREEN);
    const int displayHeight = win::getSystemMetrics(win::SM_CYSCREEN);
    width = SettingLimits::clamped("GameScreenWidth", gameSettings.gameScreenWidth.value, 640, std::max(displayWidth, 640));
    height = SettingLimits::clamped("GameScreenHeight", gameSettings.gameScreenHeight.value, 480,
                                    std::max(displayHeight, 480));
}

// Needs both currentMap and worldView, which it uses unchecked, so init calls it only after the
// map is found and the view created.
void GameApp::applyClippingDistances()
{
    float far = 0.0f;
    float middle = 0.0f;
    clippingDistancesFor(currentMap->flags, far, middle);
    worldView->setFarClipDistance(far);
    worldView->setMiddleClipDistance(middle);
}

bool GameApp::groundHeight(int x, int y, float& height) const
{
    if (!currentMap)
        return false;
    height = static_cast<float>(currentMap->getHeight(x, y));
    return true;
}

// False, with both outputs untouched, when there is no map or the map does not wrap.
bool GameApp::wrapExtent(float& width, float& height) const
{
    if (!currentMap || !(currentMap->flags & GameMap::FlagWraps))
        return false;
    // Terrain sizes are converted to world units at 128 each: a width of 192 gives an extent of
    // 24,576.
    width = static_cast<float>(currentMap->terrain().width) * 128.0f;
    height = static_cast<float>(currentMap->terrain().height) * 128.0f;
    return true;
}

// Disconnecting clears the camera pointer and the callback that captures this. It has to happen
// before the camera or this object is deleted, or the fast area would keep using them.
void GameApp::connectFastArea(bool connect)
{
    if (!fastArea)
        return;
    fastArea->setCameraController(connect ? camera : nullptr);
    if (connect)
        fastArea->setKeptItemsSource([this] { return keptItems(); });
    else
        fastArea->setKeptItemsSource({});
}

void GameApp::teachStartingSpells()
{
    NPCRecord& avatar = npcTable[0];
    for (int spell : {1, 2, 3, 4})
        avatar.learnSpell(spell);
    avatar.setHighestSpellCircle(0);
    avatar.learnSpell(38);
}

// Record 0 is the avatar. The item is looked up at each call and may be null, so callers have to
// check it.
Item* GameApp::getAvatar() const
{
    return npcData ? npcData->liveItem(0) : nullptr;
}

// The fast area calls this through the source set in connectFastArea. Duplicates are not removed:
// an avatar who also takes part in the conversation is listed twice.
std::vector<const Item*> GameApp::keptItems() const
{
    std::vector<const Item*> items;
    // Only items of the current map's store: during a map change the avatar's item still lies on
    // the map it leaves until it is moved.
    const MapItemStore* store = currentMap ? currentMap->itemStore() : nullptr;
    if (!store)
        return items;
    if (const Item* avatar = getAvatar(); avatar && store->ownsRecord(avatar))
        items.push_back(avatar);
    // The controlled object is known by handle, so it is resolved anew here and skipped when the
    // handle yields no item.
    if (avatarControl && avatarControl->controlsObject)
        if (const Item* object = ItemHandleTable::getItem(avatarControl->controlledHandle);
            object && store->ownsRecord(object))
            items.push_back(object);
    // The staged conversation's participants, up to the first empty slot.
    if (const ConversationProcess* talk = fastArea ? fastArea->activeConversation() : nullptr)
        for (int i = 0; i <= ConversationProcess::MaxParticipants; ++i) {
            const NPCRecord* record = talk->getParticipant(i);
            if (!record)
                break;
            if (const Item* item = record->getItem(); item && store->ownsRecord(item))
                items.push_back(item);
        }
    return items;
}

GameApp::GameApp()
{
    viewState = new ViewState;
    // The flag is program-wide: a game run before this one in the process may have left it clear.
    ViewState::pointerModeFlag = true;
    GameSetup::notifyObserver("ViewState", true);
    // The pointer is not kept in a member; the destructor ends this object through the global
    // gameTick.
    new GameTick;
    GameSetup::notifyObserver("GameTick", true);
    worldView = new WorldView;
    ItemAnchoredGump::setWorldView(worldView);
    worldView->setGround(this);
    worldView->setCullThresholds(static_cast<float>(gameSettings.maxObjCullSize.value),
                                 static_cast<float>(gameSettings.cullStartDist.value));
    worldView->setLevelOfDetailOptions(static_cast<float>(std::atof(gameSettings.lodScale.value)),
                                       gameSettings.lodsFromAvatar.value != 0, gameSettings.ignoreZforLods.value != 0);
    // Returning false tells the view that there is no avatar, and leaves its position argument
    // unchanged.
    worldView->setAvatarPosition([this](Vector3& position) {
        const Item* avatar = getAvatar();
        if (!avatar)
            return false;
        const WorldPoint p = avatar->getWorldPosition();
        position = Vector3(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
        return true;
    });
    // An element without an item has neither value to give, so the hook returns false and writes
    // nothing.
    worldView->setGhostHook([](const Element& element, int& property, int& typeTranslucency) {
        if (!element.item)
            return false;
        property = element.item->getProperty(32);
        typeTranslucency = defaultTypeTranslucency(element.item->type());
        return true;
    });
    // Without an enclosed space system, no model is hidden by this test.
    worldView->setModelVisibility(
        [](Element& element) { return !enclosedSpaceSystem || enclosedSpaceSystem->isModelVisible(element); });
    worldView->setCollisionCylinderHook([](const Element& element) {
        return element.item && element.item->type() < 512 && element.collisionBody;
    });
    water = new GameWater(*this);
    worldView->setWaterSurface(water);
    GameSetup::notifyObserver("WorldView", true);
    if (!lightManager)
        new LightManager; // the global manager
    lightManager->setView(worldView);
    installGameLightHooks(*lightManager);
    // The camera needs the view, and the screen picker made further down needs the camera, so the
    // three are created in this order.
    camera = new CameraController(worldView);
    cameraWorld_ = new GameCameraWorld(*this);
    camera->setWorld(cameraWorld_);
    camera->setViewState(viewState);
    // The settings editor offers 1 to 10000; far beyond, the view's integer distance overflows.
    camera->setStartDistance(
        static_cast<float>(SettingLimits::clamped("CameraDistance", gameSettings.cameraDistance.value, 1, 10000)));
    installCameraEffectHooks();
    installScriptedCameraHooks();
    installMechanismHooks();
    installWizardEyeHooks();
    installGameVehicleHooks();
    installTriggerEffectHooks();
    installGameHumanoidHooks();
    installGameAvatarMoveHooks();
    installGameContactHooks();
    installGameArrowWorld();
    installGameMonsterWorld();
    installGameActivityWorld();
    installGameTalkWorld();
    // The text goes through "%s" so that a percent sign in it is shown, not read as a format.
    ItemHandleTable::fatalErrorBox = [](const char* text) {
        // Task-modal stop box.
        errorBox(0x2000 | win::MB_ICONSTOP, nullptr, "%s", text);
    };
    // An item's gumps are found in two places, under the anchored gumps' root and inside the game
    // view gump, so both are searched. The second is skipped while there is no game view gump.
    MapItemStore::closeGumpsOf = [](Item* item) {
        closeItemGumps(ItemAnchoredGump::topRoot(), item);
        if (GameViewGump* view = gameViewGump())
            closeContainerGumpsOf(view, item);
    };
    installGameAvatarCombat();
    installGameAnimationHooks(*worldView, gameSettings.moveSysMonoType.value);
    GameSetup::notifyObserver("CameraController", true);
    // The reticle colour is refreshed only during play, but the sky is drawn in every mode.
    worldView->setBeforeWorld([this] {
        if (gameMode == 1 && camera)
            camera->updateReticleColour();
        weatherSystem.drawSky();
    });
    worldView->setBeforeStillScene([] {
        if (currentBook)
            currentBook->renderPages();
    });
    worldView->setStillSceneLitByWorld([this] {
        const std::int32_t time = weatherSystem.timeOfDay;
        // Only times from 27,001 to 59,399 with no sun colour override give false. Time 27,000
        // gives true, and so does 40,000 once an override is set.
        return time < 27001 || time > 59399 || weatherSystem.sunColourOverride != 0;
    });
    worldView->setDebugDrawing([this](Rasterizer& rasterizer) {
        // The kept strike spheres, under the view's strike-zone switch.
        if (worldView->debugStrikeZones)
            if (const StrikeZoneDebug* zones = StrikeZoneDebug::instance())
                for (const StrikeZoneDebug::Zone& zone : zones->zones())
                    worldView->drawFacingCircle(zone.sphere.centre, zone.sphere.radius, StrikeZoneColour);
        if (debugDrawList)
            debugDrawList->draw(rasterizer);
    });
    screenPicker = new ScreenPicker(camera);
    GameSetup::notifyObserver("ScreenPicker", true);
    worldView->setCameraMode(2);
    pointer = new MousePointer;
    GameSetup::notifyObserver("MousePointer", true);
    // Mode 3 means built but not yet playing: until init sets 1, tick stops early and the crash
    // hook leaves the view alone.
    gameMode = 3;
    connectFastArea(true);
}

// May follow onDestroy, which has already deleted the camera and the view and set their pointers
// to null. Deleting null does nothing, so the same statements serve whether or not onDestroy ran.
GameApp::~GameApp()
{
    MovingSupport::destroyAll();
    // Comes before the camera is deleted, because the fast area holds a pointer to it.
    connectFastArea(false);
    delete pointer;
    pointer = nullptr;
    delete screenPicker;
    screenPicker = nullptr;
    delete camera;
    camera = nullptr;
    // Deleted after the camera, which was given this object through setWorld.
    delete cameraWorld_;
    cameraWorld_ = nullptr;
    if (gumpDispatcher)
        gumpDispatcher->setWorldView(nullptr);
    weatherSystem.releaseResources();
    weatherSystem.forgetView(worldView);
    ItemLights::clear();
    GamePoofWorld::instance().release();
    delete lightManager;
    ItemAnchoredGump::setWorldView(nullptr);
    delete worldView;
    worldView = nullptr;
    // The view was given this water surface, so the water goes only after the view.
    delete water;
    water = nullptr;
    delete viewState;
    viewState = nullptr;
    if (gameTick)
        gameTick->fail();
    delete avatarControl;
    gameMode = 0;
    mapMarker.release();
    // Clears the global only if it still points here, so the end of this object cannot unset
    // another GameApp.
    if (gameApp == this)
        gameApp = nullptr;
}

// Sets the camera's two flags so that they are never both true. Map flags 1 give dungeon and 3
// give roofed; a clear bit 0, no map or mode 0 gives neither.
void GameApp::applyMapFlags()
{
    const std::uint32_t flags = currentMap ? currentMap->flags : 0;
    if ((flags & 1u) == 0 || gameMode == 0) {
        camera->dungeon = false;
        camera->roofed = false;
    } else if (flags & 2u) {
        camera->roofed = true;
        camera->dungeon = false;
    } else {
        camera->dungeon = true;
        camera->roofed = false;
    }
    // Depends on roofed alone, so a dungeon and an open map both get 627.2.
    itemPhysicsValue = camera->roofed ? 102.4f : 627.2f;
}

// Returns false, after noting the reason for the startup report, when the map, the window or the
// canvas cannot be had. gameApp already points here by then, but gameMode is not yet 1. Without a
// position, yaw is ignored as well.
bool GameApp::init(int startMap, const Vector3* position, float yaw)
{
    if (gameSettings.disableWinKey.value)
        installKeyHook();
    TypeDimensionCache::load();
    gameApp = this;
    setCrashReportHooks({releaseWorldViewForCrash, avatarLocationForCrash});
    // Goes through the global rather than capturing this, so it gives -1 instead of touching a
    // deleted game.
    ItemProcess::setCurrentMapSource([] {
        return gameApp && gameApp->currentMap ? gameApp->currentMap->number : -1;
    });

    currentMap = gameMapTable ? gameMapTable->getMap(startMap) : nullptr;
    if (!currentMap) {
        std::string why = gameMapTable ? gameMapTable->lastLoadError() : std::string();
        // A number outside 0 to mapCount - 1 gets this text even if the table holds a load error,
        // which need not concern that number.
        if (why.empty() || startMap < 0 || startMap >= GameMapTable::mapCount)
            why = "there is no such map";
        StartupReport::note("The start map " + std::to_string(startMap) + " cannot be loaded: " + why);
        return false;
    }
    // gameMode is still 3 here, not 0, so the map's flags take effect.
    applyMapFlags();

    resetDetailTextureCounts();
    if (combatSystem)
        combatSystem->reset();
    pointer->init(320, 240, 512);

    // Removes the caption, system menu and sizing border for a plain popup. The style has to be
    // changed before create makes the window.
    style = (style & ~(win::WS_CAPTION | win::WS_SYSMENU | win::WS_THICKFRAME)) | win::WS_POPUP;
    if (!create("Tavorin", 0, nullptr, nullptr, 0x02, 2)) {
        StartupReport::note("The game window cannot be created.");
        return false;
    }

    int screenWidth = 0;
    int screenHeight = 0;
    gameScreenSize(screenWidth, screenHeight);
    const int depth = gameSettings.gameScreenDepth.value;
    canvas = new Canvas;
    if (!canvas->create(screenWidth, screenHeight, 8, nullptr, 0)) {
        StartupReport::note("The game screen of " + std::to_string(screenWidth) + " x " + std::to_string(screenHeight) +
                            " cannot be made: out of memory.");
        return false;
    }

    D3D7Settings direct3D7;
    direct3D7.promptForDevice = gameSettings.promptForDevice.value;
    direct3D7.ddGuid = gameSettings.ddGuid.value;
    direct3D7.d3dGuid = gameSettings.d3dGuid.value;
    direct3D7.multiPassChromakey = gameSettings.multiPassChromakey.value;
    direct3D7.deadPoolLifeTime = gameSettings.deadPoolLifeTime.value;
    direct3D7.deadPoolSize = gameSettings.deadPoolSize.value;
    // These settings and the Glide hooks are handed over before worldView->create, which makes the
    // chosen rasterizer.
    setSceneRasterizerSettings(direct3D7);
    shareWithGlide();
    // 2 Direct3D 7, 3 Glide, 4 Direct3D 6; any other number takes the default, Glide.
    const int rasterizer = SettingLimits::orFallback("Game Rasterizer", gameSettings.gameRasterizer.value, 2, 4, 3);
    worldView->create(rasterizer, 0, 0, screenWidth, screenHeight, canvas, screenWidth / 2, screenHeight / 2, 0, depth);
    if (Rasterizer* rasterizer = worldView->rasterizer())
        rasterizer->setTextureDetail(gameSettings.gameMipMapLevel.value);

    // The camera controller drives the view from here on: it starts looking down a quarter turn
    // from its own orbit distance (CameraDistance) and follows the avatar each frame.
    worldView->setCameraMode(2);
    // Minus pi/4, or 45 degrees. Camera and view are given the same pitch, so they agree before
    // the first frame.
    camera->pitch = -0.7853982f;
    worldView->setPitch(camera->pitch);
    worldView->setCameraDistance(static_cast<int>(camera->wantedDistance));
    applyClippingDistances();

    // Only x and y come from the given position; the target's height is fixed at -2000.
    if (position) {
        worldView->setYaw(yaw);
        worldView->setCameraTarget(position->x, position->y, -2000.0f);
        camera->yaw = yaw;
    }

    // The constructor publishes the object as the global worldClock, which the next line already
    // uses. GumpDispatcher below works the same way.
    new WorldClock;
    worldClock->clock.set(clockUnitsOfHhmm(gameSettings.startTimeOfDay.value), 0);
    new GumpDispatcher;
    gumpDispatcher->setWorldView(worldView);
    // The rasterizer is fetched at each focus change, because the view can be gone by then, for
    // instance after releaseWorldViewForCrash.
    gumpDispatcher->setFocusHandler([this](bool gained) {
        Rasterizer* rasterizer = worldView ? worldView->rasterizer() : nullptr;
        if (!rasterizer)
            return;
        if (gained)
            rasterizer->Wake();
        else
            rasterizer->Sleep();
    });
    gumpDispatcher->pushGump(new GameViewGump(gameViewWorld()));
    // Without physics everything fits. onDestroy removes this test again by setting it to null.
    setShapeFitTest([](int type, int, const Vector3& at, const Quaternion& orientation) {
        return !globalPhysics || globalPhysics->canPlace(type, at, orientation, true, creationBeside());
    });
    // Set once the view, the clock and the dispatcher exist, since from here on tick runs in full
    // and the crash hook may delete the view.
    gameMode = 1;
    clipPointer();
    Poof::create();
    // Bits 2 to 8 of the map flags hold the acoustic environment, 0 to 127. Flags 0x15 give 5, and
    // their bit 0 still marks the map for applyMapFlags.
    if (soundManager)
        soundManager->setAcousticEnvironment((currentMap->flags >> 2) & 0x7Fu);
    teachStartingSpells();

    // The manager of an earlier game, if any, is deleted first, so that this one starts afresh.
    delete magicManager;
    new MagicManager;
    return true;
}

// Call after init, whose map, view and camera it uses. While a save loads, it neither moves the
// avatar to the start position nor fills in vitals, and it leaves out the fast area updates and
// the binding of the avatar control.
void GameApp::startWorld()
{
    const bool loading = SaveGameManager::loading;
    if (areaTable)
        areaTable->selectAreas(currentMap);
    if (!loading && npcData && currentMap) {
        // Rounds toward zero: 100.9 becomes 100 and -12.7 becomes -12.
        const float position[3] = {std::trunc(startPosition.x), std::trunc(startPosition.y), std::trunc(startPosition.z)};
        npcData->moveNpc(nullptr, currentMap->number, position);
    }
    // A new game's avatar whose record brought no vitals takes those of its levels.
    if (NPCRecord& avatar = npcTable[0]; !loading && avatar.maxHitPoints == 0) {
        // Assigning a value to itself looks idle, but the setters work out the vitals from it.
        avatar.setStrength(avatar.strength);
        avatar.setIntelligence(avatar.intelligence);
    }
    loadGumpFonts();
    weatherSystem.setView(worldView, static_cast<float>(gameSettings.farClippingPlaneDistance.value),
                          static_cast<float>(gameSettings.middleClippingPlaneDistance.value));
    weatherSystem.init();
    registerCommands();
    if (fastArea)
        fastArea->setUseDetailLevels(gameSettings.useTerrainDetailLevels.value);
    if (!loading && fastArea) {
        // bindAvatarControl passes on whatever getAvatar finds, so the area is filled first. The
        // second update then runs with the avatar under control.
        fastArea->update(worldView, currentMap, true, true);
        bindAvatarControl();
        fastArea->update(worldView, currentMap, true, true);
        // The avatar faces the way the start view looks.
        if (Item* avatar = getAvatar())
            if (QOMovementCon* controller = QOMovementCon::controllerOf(ItemHandle(avatar)))
                controller->setYaw(camera->yaw);
    }
    camera->loadTargetMesh();
    if (Rasterizer* rasterizer = worldView->rasterizer()) {
        if (FogTable* fog = rasterizer->fogTable())
            fog->enableFog(true);
    }
    if (activitySchedules)
        activitySchedules->resetRoundRobin();
    if (motionSounds)
        motionSounds->freeAll();
    if (lightManager) {
        // The options are reset before the settings are applied, as the other order would wipe the
        // settings out. Invalidating comes last, so that the view is relit with the final values.
        lightManager->resetOptions();
        lightManager->applySettings(lightingFromSettings());
        lightManager->invalidateViewLighting(true, 0);
    }
    findMapMarker();
}

// Gumps run first, then the fast area, then areas, frame time and physics. Without a loaded map
// only the last two are reached. Each early return also skips the frame time and the physics step.
void GameApp::tick(std::uint32_t elapsed)
{
    noteCrashLocation();
    if (currentMap && currentMap->loaded) {
        // A requested shift is applied once and then zeroed. With the clock at 12,000,000 and a
        // shift of 1,500,000, the sum 13,500,000 wraps to 540,000 on the next day.
        if (clockShift != 0.0f && worldClock) {
            std::int64_t time = static_cast<std::int64_t>(worldClock->clock.timeOfDay) + std::lround(clockShift);
            std::int32_t day = worldClock->clock.day;
            // The sum is signed and 64 bits wide, so a shift back past midnight shows as negative
            // here. Each wrap takes one day off, but never below day 0.
            while (time < 0) {
                time += clockUnitsPerDay;
                day = std::max(day - 1, 0);
            }
            while (time > clockUnitsPerDay) {
                time -= clockUnitsPerDay;
                ++day;
            }
            worldClock->clock.set(static_cast<std::uint32_t>(time), day);
            weatherSystem.update(worldClock->clock.timeOfDay);
            clockShift = 0.0f;
        }
        if (gumpDispatcher) {
            gumpDispatcher->run();
            closeFinishedVoicedGumps(gumpDispatcher->getTopGump());
        }
        if (closeFinishedBook())
            if (GameViewGump* view = gameViewGump())
                view->updatePointerMode();
        // Checked after the gumps have run, because their handlers can end play or ask to quit.
        if (gameMode != 1 || quitRequested)
            return;
        if (GameViewGump* view = gameViewGump())
            view->stepKeyboardMouse();
        // An open journal book stands over a still world.
        if (fastArea && !findOpenJournal())
            fastArea->update(worldView, currentMap, false, true);
        if (gumpDispatcher) {
            const Rect clip{0, 0, 639, 479};
            gumpDispatcher->drawGumps(&clip);
        }
        if (worldView->cameraMode() == 1 || worldView->cameraMode() == 2)
            pointer->update();
        else if (canvas)
            pointer->draw(*canvas);
        // While a gump is being dragged the world stands still: neither the areas nor the frame
        // time nor the physics advance.
        if (Gump::grabbingGump())
            return;
        if (areaTable)
            areaTable->update();
    }

    // elapsed is in milliseconds and physics takes seconds: 50 ms at a speed factor of 2 make a
    // step of 100, which physics gets as 0.1.
    const std::uint32_t step = elapsed * static_cast<std::uint32_t>(gameSpeedFactor);
    WorldClock::setFrameTime(step);
    if (globalPhysics)
        globalPhysics->step(static_cast<float>(step) / 1000.0f);

    if (processProfileEnabled) {
        for (int pid = 0; pid < ProcessTable::SlotCount; ++pid) {
            Process* process = getProcess(pid);
            if (!process)
                continue;
            // Logs processes that used more than 10,000 since the last pass. Every counter is
            // reset below, logged or not, so each figure covers one pass. GameTick is reset but
            // never logged.
            if (process->getProfileTime() > 10'000 && std::strcmp(process->getName(), "GameTick") != 0)
                logMessage("%s (ref=%d): %d\n", process->getName(), process->getKind(),
                           static_cast<int>(process->getProfileTime() & 0xFFFFFFFFu));
            process->setProfileTime(0);
        }
    }
}

void GameApp::drawFrame()
{
    worldView->clearScreen();
    // The camera stands where it will be drawn from: the spaces it sees are worked out first.
    if (enclosedSpaceSystem)
        enclosedSpaceSystem->updateForViewer(*worldView);
    worldView->renderFrame();
}

// The order matters: SaveRoundTrip is told of the frame after it is drawn but before it is
// presented, and a requested screenshot is taken after presenting.
void GameApp::render()
{
    drawFrame();
    SaveRoundTrip::frameDrawn();
    worldView->presentFrame();
    GamePoofWorld::instance().takeRequestedScreenshot();
    worldView->checkLostDevice();
}

void GameApp::bindAvatarControl()
{
    if (avatarControl)
        avatarControl->setControlledObject(getAvatar());
}

void GameApp::restoreAvatarControl()
{
    cameraStandIn.release();
    bindAvatarControl();
}

Item* GameApp::cameraSubject() const
{
    Item* standIn = cameraStandIn.get();
    return Item::isLive(standIn) ? standIn : getAvatar();
}

// Takes the game apart while the window closes, with users going before what they use: gumps
// before the view, processes before the maps, the fast area's link before the camera. What it
// leaves, such as the pointer, the water and viewState, is freed by the destructor.
void GameApp::onDestroy()
{
    win::clipCursor(nullptr);
    // Windows counts show and hide calls, so the cursor is shown again only if the pointer had
    // hidden it; an extra call would unbalance the count.
    if (pointer && pointer->hiddenByPointer)
        win::showCursor(1);
    mapMarker.release();
    if (hintManager)
        hintManager->clear();

    delete magicManager;
    camera->endScriptedControl();
    if (avatarControl) {
        avatarControl->shutdown();
        delete avatarControl;
    }
    if (gumpDispatcher) {
        gumpDispatcher->removeAllRoots();
        delete gumpDispatcher;
    }
    setShapeFitTest(nullptr);
    freeGumpFonts();

    if (soundSwitch && soundManager)
        soundManager->stopSounds(true, false);
    if (motionSounds)
        motionSounds->clear();

    // Unbinds only when the fast area still shows this view, so a binding to another one is left
    // alone.
    if (fastArea && fastArea->view() == worldView)
        fastArea->update(nullptr, nullptr, false, false);
    Poof::freeAll();
    GamePoofWorld::instance().release();
    // Needs the map's number, so it has to run before currentMap is cleared below.
    if (fastArea && currentMap)
        fastArea->releaseIfBoundTo(currentMap->number);

    gameMode = 2;
    delete canvas;
    canvas = nullptr;

    if (worldClock)
        worldClock->fail();
    // Processes are killed while the maps, the camera and the view still exist, as their cleanup
    // may reach them. The table is then set up anew.
    killAllProcesses();
    initProcessTable();

    if (combatSystem)
        combatSystem->reset();
    if (soundSwitch)
        delete soundManager;

    // Cleared before destroyAll frees the maps, so that hooks reading gameApp->currentMap find
    // null and not a freed map.
    currentMap = nullptr;
    if (hintManager)
        hintManager->clear();
    ItemLights::clear();
    if (lightManager)
        lightManager->removeAll();

    // The mesh and the followed item are let go before the camera is deleted and before the maps
    // are destroyed.
    camera->releaseTargetMesh();
    camera->releaseFollowedItem();
    connectFastArea(false);
    delete camera;
    camera = nullptr;

    weatherSystem.releaseResources();
    if (gameMapTable)
        gameMapTable->destroyAll();
    if (debugDrawList && debugDrawList->isEnabled()) {
        debugDrawList->clear();
        debugDrawList->setEnabled(false);
    }

    // The weather system and the anchored gumps hold the view by pointer, so both forget it before
    // the delete.
    weatherSystem.forgetView(worldView);
    ItemAnchoredGump::setWorldView(nullptr);
    delete worldView;
    worldView = nullptr;
    // Cleared after the view is deleted, because the observer for destroyed elements reaches
    // viewState through this global.
    if (gameApp == this)
        gameApp = nullptr;
    if (gameSettings.disableWinKey.value)
        removeKeyHook();
}
