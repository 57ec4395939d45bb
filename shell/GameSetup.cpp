/*
 * Brings up the game's global managers in a fixed order, connects the game systems to each other
 * through hooks, and takes the managers down again. In game mode 1 it first picks the language's
 * file names and looks for the sound archives, and it gives up before any manager is made if the
 * player cancels. Most managers publish themselves in a global pointer when constructed, and a
 * table of checks at the end of creation tests those pointers and two load flags. Many hooks look
 * up their globals when called and test them for null, so they depend on teardown clearing the
 * pointers. An optional observer is told of the steps in both directions.
 */
#include "shell/GameSetup.h"

#include <algorithm>
#include <string>
#include <vector>

#include "audio/MotionSoundEffectManager.h"
#include "audio/SfxDatabase.h"
#include "audio/SoundManager.h"
#include "audio/SoundSettings.h"
#include "audio/archives/SoundDatabase.h"
#include "core/CrashBox.h"
#include "core/DataFileNames.h"
#include "core/FileProblems.h"
#include "core/FlexFile.h"
#include "core/GameState.h"
#include "core/Random.h"
#include "core/RegistryManager.h"
#include "core/window/Framework.h"
#include "creatures/FootstepSound.h"
#include "Gumps/BookArchive.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/spaces/EnclosedSpaceSystem.h"
#include "magic/Spell.h"
#include "magic/spells/ArmourWearer.h"
#include "magic/spells/GreatSpellServices.h"
#include "magic/spells/SpellArmageddon.h"
#include "magic/spells/SpellRegistry.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/SelectionManager.h"
#include "npc/AvatarControl.h"
#include "npc/ActivityScheduleTable.h"
#include "creatures/BlorpleMovementController.h"
#include "creatures/CreatureFactory.h"
#include "creatures/Movesys.h"
#include "creatures/RoamingCombatant.h"
#include "magic/MagicManager.h"
#include "shell/WorldClock.h"
#include "npc/CombatSystem.h"
#include "npc/CombatantCallbacks.h"
#include "npc/CreatureSpellCaster.h"
#include "npc/HighwayManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/StrikeKind.h"
#include "npc/WeaponTable.h"
#include "talk/TextManager.h"
#include "usecode/AreaDamage.h"
#include "usecode/ItemFades.h"
#include "usecode/ShrineCleansing.h"
#include "usecode/Treasure.h"
#include "shell/GameViewGump.h"
#include "ui/ItemAnchoredGump.h"
#include "shell/GameViewWorld.h"
#include "npc/Combatant.h"
#include "talk/GlobalFlags.h"
#include "world/NpcRecords.h"
#include "scene/CameraController.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "platform/win/MessageBox.h"
#include "platform/win/System.h"
#include "platform/win/Window.h"
#include "scene/AppearanceArchive.h"
#include "scene/BitmapManager.h"
#include "scene/PolyListManager.h"
#include "shell/CdLocator.h"
#include "shell/GamePalette.h"
#include "shell/GameSettings.h"
#include "shell/TypeDimensionCache.h"
#include "shell/GameSoundWorld.h"
#include "shell/SaveGameManager.h"
#include "shell/SpellAimCamera.h"
#include "shell/GameUsecodeWorld.h"
#include "shell/GameTalkHooks.h"
#include "shell/GamePoofWorld.h"
#include "shell/GameWeatherWorld.h"
#include "shell/GameWorldMapHost.h"
#include "shell/KeymapManager.h"
#include "shell/StartupReport.h"
#include "shell/debug/DebugDrawList.h"
#include "shell/debug/FrameMetrics.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "platform/win/Time.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "usecode/UsecodeDispatcher.h"
#include "world/AreaTable.h"
#include "world/ItemGumpSink.h"
#include "world/ItemProcess.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/Type.h"
#include "world/TypeNameManager.h"
#include "world/fastarea/FastArea.h"

// The constructor does not set this pointer. The destructor tears the managers down only for the
// object it points at.
GameSetup* gameSetup = nullptr;

namespace {

// Shared by all GameSetup objects; null means that nobody is told.
GameSetup::ManagerObserver managerObserver = nullptr;

void observe(const char* name, bool created)
{
    if (managerObserver)
        managerObserver(name, created);
}

// The avatar's world position for the area table: its item in the current store, else the
// position its NPC record was last placed at. An item of another store is not read through the
// current one.
WorldPoint avatarWorldPosition()
{
    // The area table can ask before the NPC data exists or after it is gone, and then gets a
    // default point.
    if (!npcData)
        return WorldPoint();
    const Item* avatar = npcData->liveItem(0);
    // An avatar inside a container is passed over as well, and the position from its record stands
    // in.
    if (avatar && currentItemStore && currentItemStore->ownsRecord(avatar) && !avatar->isContained())
        return WorldPoint(currentItemStore->worldX(avatar), currentItemStore->worldY(avatar), avatar->z());
    const auto& p = npcData->avatarPosition();
    return WorldPoint(static_cast<std::int32_t>(p[0]), static_cast<std::int32_t>(p[1]), static_cast<std::int16_t>(p[2]));
}

void runMarkerScript(Item* marker, int script)
{
    // The area table is destroyed after the trigger system, so a marker can still be asked to run
    // when there is nothing to run it; the request is then dropped.
    if (triggerSystem)
        triggerSystem->triggerItem(marker, script, 0);
}

// The bitmap archive and its info archive of each set, in the static folder.
struct BitmapSet {
    const char* bitmaps;
    const char* info;
};
// The order matters: the position here is the index into bitmaps_, and createBitmapManagers picks
// 0 for plain, 1 for 16-bit and 2 for compressed textures.
constexpr BitmapSet bitmapSets[GameSetup::bitmapSetCount] = {
    {"bitmapsh.flx", "sdInfo.flx"},
    {"bitmap16.flx", "sdInfo16.flx"},
    {"bitmapC.flx", "sdInfoC.flx"},
};
// Entry count handed to FlexFile when a missing bitmap archive has to be made.
constexpr int bitmapArchiveEntries = 8000;

// Why an archive could not be made at path: its folder is missing, no folder, or not writable.
std::string whyNotCreated(const std::string& path)
{
    const std::string folder = path.substr(0, path.rfind('/'));
    const win::DWORD attributes = win::getFileAttributes(folder.c_str());
    if (attributes == win::INVALID_FILE_ATTRIBUTES)
        return "the folder " + folder + " is missing";
    if (!(attributes & win::FILE_ATTRIBUTE_DIRECTORY))
        return folder + " is not a folder";
    // Reached by elimination: the folder exists and is a folder, so lack of write access is the
    // cause given.
    return "the folder " + folder + " cannot be written to";
}

// The languages whose type-name, text and misc-text archives are named tnbrk.xx, tbrk.xx and
// mbrk.xx.
constexpr const char* breakLanguages[] = {"br", "vl", "ns", "fn", "bf", "jv"};

std::string lowerCase(std::string text)
{
    for (char& c : text)
        c = win::lowerAscii(c);
    return text;
}

// name.flx becomes name-xx.flx.
std::string withLanguageSuffix(const std::string& name, const std::string& language)
{
    // For example, text.flx with fr becomes text-fr.flx. A name without .flx is kept whole and
    // gets the suffix at its end.
    const std::size_t dot = name.rfind(".flx");
    return name.substr(0, dot) + "-" + language.substr(0, 2) + ".flx";
}

bool bothExist(const std::string& speech, const std::string& music)
{
    return win::fileExists(speech.c_str()) && win::fileExists(music.c_str());
}

// Reports why the archive at path, which its owner could neither open nor make, cannot be used.
void reportArchive(const std::string& path)
{
    // Compares the wording itself, so this text must stay equal to the one describeOpenFailure
    // returns.
    if (win::describeOpenFailure(path.c_str()) == "is missing") {
        FileProblems::report(path, "is missing and cannot be made: " + whyNotCreated(path));
        return;
    }
    // The archive is opened once more just to learn the reason for the refusal; the object closes
    // with the function.
    FlexFile archive;
    archive.open(path.c_str(), win::GENERIC_READ, -1, 1);
    FileProblems::report(path, FileProblems::describe(path, archive.refusal()));
}

// A manager whose constructor did not publish it in global is of no use: it goes (it has reported
// why). global is read once the manager is made.
template <typename T>
void keepIfPublished(T* made, T* const& global)
{
    // global is a reference because the order in which arguments are evaluated is not fixed:
    // passed by value, it could be fetched before the constructor has set it, and a good manager
    // would be deleted.
    if (made != global)
        delete made;
}

template <typename T>
void destroy(T*& global, const char* name)
{
    // A null pointer is skipped without telling the observer, so a second teardown neither deletes
    // nor reports a manager twice.
    if (global) {
        delete global;
        // Cleared after the delete, so code that runs during the destructor still sees the old
        // pointer.
        global = nullptr;
        observe(name, false);
    }
}

} // namespace

GameSetup::GameSetup()
{
    // A fixed seed, so making a GameSetup starts the random numbers from the same point each time.
    seedRandom(0x12345678);
}

GameSetup::~GameSetup()
{
    // A setup that is not the published one leaves the shared managers alone.
    if (gameSetup == this) {
        destroyManagers();
        gameSetup = nullptr;
    }
}

void GameSetup::notifyObserver(const char* name, bool created)
{
    observe(name, created);
}

GameSetup::ManagerObserver GameSetup::setManagerObserver(ManagerObserver observer)
{
    // The former observer is returned so that a caller can put it back afterwards.
    const ManagerObserver previous = managerObserver;
    managerObserver = observer;
    return previous;
}

bool GameSetup::hasManagerObserver() { return managerObserver != nullptr; }

bool GameSetup::createManagers()
{
    // The language comes first, because findSoundData looks for the speech and music names that
    // setLanguageFiles has chosen.
    if (gameMode == 1) {
        setLanguageFiles();
        observe("languageFiles", true);
        // Each pass searches again from the start, so a CD inserted while the message is open is
        // found after OK.
        while (!findSoundData()) {
            const int answer = win::messageBox(nullptr, "Please insert the Tavorin: Orvalis 'Game' CD", "Insert CD",
                                               win::MB_OKCANCEL | win::MB_ICONEXCLAMATION);
            if (answer == win::IDCANCEL) {
                StartupReport::note("The sound archives " + dataPath("sound", dataFileNames.speech.c_str()) + " and " +
                                    dataPath("sound", dataFileNames.music.c_str()) +
                                    " were not found, nor a game CD that holds them.");
                // Leaves before any manager is made, with the reason noted for the startup report.
                return false;
            }
        }
        observe("soundData", true);
    }

    // Note the sense: 0 when the file is there, 1 when it is missing.
    fixed40Missing = win::fileExists(dataPath("static", "fixed.40").c_str()) ? 0 : 1;
    observe("fixed40", true);

    BookArchive::open(dataPath("static", dataFileNames.books.c_str()));
    observe("BookArchive", true);

    // The result is not needed here: on failure currentBitmapManager stays null, which the checks
    // at the end pick up.
    createBitmapManagers();
    observe("BitmapManager", true);
    keepIfPublished(new AppearanceArchive(dataPath("static", "sappear.flx")), appearanceArchive);
    observe("AppearanceArchive", true);
    // The result of new is dropped here and in similar lines below, because the constructor
    // publishes the object in its global, here gamePalette. The checks and destroyManagers reach
    // it through that pointer.
    new GamePalette(dataPath("static", "sorn.pal"));
    observe("GamePalette", true);
    // An earlier manager can still exist and has to be closed and deleted before the new one takes
    // over its global.
    if (typeNameManager) {
        typeNameManager->close();
        delete typeNameManager;
    }
    (new TypeNameManager(dataPath("static", dataFileNames.typeNames.c_str())))->open(false);
    observe("TypeNameManager", true);
    new DebugDrawList;
    observe("DebugDrawList", true);
    // Without an application or a view both arguments keep the values the caller gave them.
    frameMetrics.readClips = [](std::int32_t& farClip, std::int32_t& middleClip) {
        if (gameApp && gameApp->worldView) {
            farClip = static_cast<std::int32_t>(gameApp->worldView->farClip());
            middleClip = static_cast<std::int32_t>(gameApp->worldView->middleClip());
        }
    };
    frameMetrics.warnPolyLimit = static_cast<std::uint32_t>(gameSettings.warnPolyLimit.value);
    frameMetrics.warnMeshNumLimit = static_cast<std::uint32_t>(gameSettings.warnMeshNumLimit.value);
    frameMetrics.warnMeshRamLimit = static_cast<std::uint32_t>(gameSettings.warnMeshRamLimit.value);
    if (gameSettings.automaticMonoScreen.value == 1) {
        frameMetrics.hidePage();
        frameMetrics.setPage(1);
        frameMetrics.reset(win::getTickCount());
        frameMetrics.showPage();
    }
    new FastArea;
    observe("FastArea", true);
    new GlobalPhysics(0);
    observe("GlobalPhysics", true);
    // A character's movement controller is the one its fast-area entry holds.
    QOMovementCon::setControllerLookup([](const ItemHandle& handle) {
        Item* item = handle.get();
        // The live test comes first, so that no controller is looked up for an item that is gone.
        return Item::isLive(item) ? movementControllerOf(item) : nullptr;
    });
    // Contact and footstep markers of movement animations reach that controller.
    QOMovementCon::registerFrameCallbacks();
    registerCombatantCallbacks();
    AvatarControl::registerFrameCallbacks();
    Spell::registerCallbacks();
    ShrineCleansing::registerCallback();
    // The view is looked up on each call, not captured, because gameApp or its view may not exist
    // yet when the hook is set.
    Spell::setViewSource([]() -> WorldView* { return gameApp ? gameApp->worldView : nullptr; });
    registerSpellClasses();
    bindSpellAimCamera();
    SpellArmageddon::Hooks armageddonHooks;
    // setHooks receives a freshly made set, so the standard movie player has to be carried over by
    // hand. The great spells below go the other way: they start from the defaults and replace
    // single entries.
    armageddonHooks.playMovie = SpellArmageddon::defaultHooks().playMovie;
    armageddonHooks.lockSaving = SaveGameManager::holdSaving;
    SpellArmageddon::setHooks(armageddonHooks);
    GreatSpellServices greatSpells = GreatSpellServices::defaults();
    greatSpells.lockSaving = SaveGameManager::holdSaving;
    greatSpells.shakeCamera = [](float timeValue, std::int32_t strength) {
        if (gameApp && gameApp->camera)
            gameApp->camera->shake(timeValue, strength);
    };
    // A spell that moves the avatar has the camera glide after it.
    greatSpells.resetCamera = []() {
        if (gameApp && gameApp->camera)
            gameApp->camera->smoothing = 1;
    };
    GreatSpellServices::install(greatSpells);
    // The infernal armour's fire walking is the wearer's fire-footed stride.
    ArmourWearer::setFireWalkingHook([](Item* wearer, bool on) { setItemFireFooted(wearer, on); });
    // The avatar's spell circle follows the story flags.
    NPCRecord::storyFlag = [](int n) -> int { return GlobalFlags::get(n); };
    QOMovementCon::setFootstepPlayer(playFootstepSound);
    // Controllers that sleep off-screen keep running while a scripted camera overrides the view.
    QOMovementCon::setCameraOverrideCheck(
        [] { return gameApp && gameApp->camera && gameApp->camera->isOverrideActive(); });
    // locateSettingsFile must have filled programFolder by now.
    QOMovementCon::setCollisionLogFolder(gameSettings.programFolder);
    installUsecode();
    installTalkHooks();
    setUsecodeWorld(&GameUsecodeWorld::instance());
    WorldMapHost::install(&GameWorldMapHost::instance());
    GamePoofWorld::install();
    WeatherWorld::install(&GameWeatherWorld::instance());
    installInterfaceHosts();
    ItemProcess::setTintFunction(GameUsecodeWorld::tintItem);
    TriggerSystem::create(dataPath("static", TriggerSystem::archiveName), GameSetup::canWriteData());
    observe("TriggerSystem", true);
    // Judged by whether the archive opened; a manager without its archive is deleted at once.
    if (auto* npcs = new NPCDataManager(dataPath("RUNTIME", "npc.flx")); !npcs->isOpen())
        delete npcs;
    // The world model reads the NPC records and world items through these.
    NpcRecords::setSources([](int npc) { return npcData ? npcData->record(npc) : nullptr; },
                           [](int npc) { return npcData ? npcData->liveItem(npc) : nullptr; });
    observe("NPCDataManager", true);
    // The table gets its hooks only once its archive is open. Otherwise it is deleted, and
    // reportArchive finds out the reason for the player.
    if (auto* areas = new AreaTable(dataPath("static", "areas.flx"), canWriteData()); areas->isOpen()) {
        areas->avatarPosition = avatarWorldPosition;
        areas->runMarkerScript = runMarkerScript;
    } else {
        delete areas;
        reportArchive(dataPath("static", "areas.flx"));
    }
    observe("AreaTable", true);
    new HighwayManager(dataPath("static", "highway.dat"));
    observe("HighwayManager", true);
    keepIfPublished(new ActivityScheduleTable(dataPath("static", ActivityScheduleTable::archiveName)),
                    activitySchedules);
    // A null pointer here means that keepIfPublished has thrown the table away, so the reason is
    // worked out from the file itself.
    if (!activitySchedules)
        reportArchive(dataPath("static", ActivityScheduleTable::archiveName));
    observe("ActivityScheduleTable", true);
    new PolyListManager;
    observe("PolyListManager", true);
    new CombatSystem;
    observe("CombatSystem", true);
    // The address of gameMode is passed, not its value, so the system can see a later change of
    // mode.
    keepIfPublished(new EnclosedSpaceSystem(dataPath("static", "spaces.flx"), dataPath("static", "treedat.flx"),
                                            canWriteData(), &gameMode),
                    enclosedSpaceSystem);
    EnclosedSpace::setMessageSink(SaveGameManager::showMessage);
    if (enclosedSpaceSystem) {
        // These are the values held at setup, 1000 and 5000 by default; changing the settings
        // afterwards does not by itself reach the system.
        enclosedSpaceSystem->setRanges(static_cast<float>(gameSettings.maximumPortalRange.value),
                                       static_cast<float>(gameSettings.farClippingPlaneDistance.value));
        enclosedSpaceSystem->setTypeBounds([](int type, Vector3& centre, Vector3& minimum, Vector3& maximum) {
            // Written as a negated comparison so that a radius that is not a number is refused
            // along with zero and negative ones. The three outputs are then left untouched.
            if (!(TypeDimensionCache::radius(type) > 0.0f))
                return false;
            centre = TypeDimensionCache::centre(type);
            minimum = TypeDimensionCache::vectorB(type);
            maximum = TypeDimensionCache::vectorC(type);
            return true;
        });
        EnclosedSpaceLink::install(enclosedSpaceSystem);
    }
    observe("EnclosedSpaceSystem", true);
    TextManager::open(false);
    observe("TextManager", true);
    SoundDatabaseConfig soundConfig;
    soundConfig.soundFolder = dataPath("sound", "");
    // In this class's setup the two paths come from findSoundData, which createManagers calls in
    // mode 1 only.
    soundConfig.speechPath = speechPath;
    soundConfig.musicPath = musicPath;
    // A nonzero mode counts here, whereas the language and CD steps above ask for exactly 1.
    soundConfig.cache.gameMode = gameMode != 0;
    soundConfig.cache.useCache = gameSettings.useSfxCache.value;
    soundConfig.cache.usesPool = gameSettings.sfxCacheUsesPool.value;
    soundConfig.cache.sizeKilobytes = gameSettings.sfxCacheSize.value;
    soundConfig.cache.expireTime = gameSettings.sfxCacheExpireTime.value;
    soundConfig.cache.debugStreamers = gameSettings.debugStreamers.value;
    // The database object exists even when loading fails, so the outcome is kept in a flag, and
    // the final check tests that flag instead of the pointer.
    sfxLoaded_ = (new SfxDatabase)->load(soundConfig);
    // A footfall surface missing from the archives plays its row's category 0.
    if (sfxLoaded_)
        loadFootstepSounds();
    observe("SfxDatabase", true);
    // The integer settings are copied by value, so a later change in gameSettings has to be passed
    // on separately.
    soundSettings.useNotify = gameSettings.useNotify.value;
    soundSettings.crackleOffset = gameSettings.crackleOffset.value;
    soundSettings.skipFrames = gameSettings.soundSkipFrames.value;
    soundSettings.rolloff = gameSettings.rolloff.value;
    soundSettings.enableAcoustics = gameSettings.enableAcoustics.value;
    soundSettings.masterVolume = gameSettings.masterVolume.value;
    soundSettings.musicVolume = gameSettings.musicVolume.value;
    soundSettings.speechVolume = gameSettings.speechVolume.value;
    soundSettings.avatarOffset = gameSettings.avatarOffset.value;
    soundSettings.minDist = gameSettings.minDist.value;
    soundSettings.debugStreamers = gameSettings.debugStreamers.value;
    soundSettings.gameMode = gameMode != 0;
    installGameSoundWorld();
    new SoundManager(5, 5, 1, 100, 1000, 4, 10);
    soundManager->configure(gameSettings.aSoundCount.value, gameSettings.naSoundCount.value,
                            gameSettings.enable3D.value, gameSettings.falloff2D.value,
                            gameSettings.streamDuration.value);
    soundManager->setSpeakerConfig(gameSettings.speakerConfig.value, gameSettings.speakerGeometry.value);
    // Without a live window the sound manager is still made and configured, but not initialized.
    if (mainWindow && win::isWindow(mainWindow))
        soundManager->init(mainWindow);
    observe("SoundManager", true);
    (new KeymapManager)->load();
    observe("KeymapManager", true);
    new SelectionManager;
    observe("SelectionManager", true);
    // There is no manager pointer to test for the types, so the result is kept in a flag for the
    // final check and for teardown.
    typesLoaded_ = Type::init(dataPath("static", "types.dat"));
    if (!typesLoaded_)
        FileProblems::report(dataPath("static", "types.dat"), Type::loadError());
    observe("Type", true);
    new RegistryManager(dataPath("static", "registry.txt"));
    observe("RegistryManager", true);
    keepIfPublished(new AnimFileManager(dataPath("static", "anim.flx"), GameSetup::canWriteData()), animFileManager);
    observe("AnimFileManager", true);
    new MotionSoundEffectManager;
    observe("MotionSoundEffectManager", true);
    new HintManager;
    observe("HintManager", true);
    resolveStrikeNodeNames();
    resolveHardPoints();
    observe("hardPointNames", true);
    installCreatureMakers();
    // Blows damage the items in their sphere (never NPCs: the blow resolves those itself).
    CombatSystem::itemAreaDamage = [](int radius, int amount, const Vector3& centre, std::uint32_t types, Item* source) {
        applyAreaDamage(radius, amount, centre, types, ItemHandle(source), 1);
    };
    // A fade-in over ms: its 255 level steps spread over the time.
    Combatant::itemFades.fadeIn = [](Item* item, std::uint32_t ms) {
        // Whole milliseconds per step: 1000 / 255 gives 3, so the fade takes about 765 ms. For 100
        // ms the division gives 0, which is raised to 1, so a short fade lasts about 255 ms.
        startFadeInItem(0, std::max<std::uint32_t>(ms / 255, 1), item);
    };
    // A creature's family is its item type's parent type.
    Combatant::itemFades.dropTreasure = [](Item* body, const Vector3& point) {
        // A body whose type is not known drops nothing.
        if (const Type* type = Type::get(body->type()))
            generateTreasure(type->baseType, point);
    };
    Combatant::itemFades.placeDropped = [](Item* item, const Vector3& point) { placeDroppedItem(item, point); };
    Combatant::containerGumpOpen = [] {
        // Without a game view the answer is false, as if no container were open.
        const GameViewGump* view = gameViewGump();
        return view && view->hasOpenContainerGump();
    };
    // Gumps over an item hide while it is out of its store cell and show once it is placed again.
    ItemGumpSink::install({[](Item* item) { setItemGumpsVisible(ItemAnchoredGump::topRoot(), item, false); },
                           [](Item* item) { setItemGumpsVisible(ItemAnchoredGump::topRoot(), item, true); }});
    BlorpleMovementController::storyFlag = [](int flag) { return static_cast<int>(GlobalFlags::get(flag)); };
    RoamingCombatant::areaDamage = [](int radius, int amount, const Vector3& centre, std::uint32_t types, Item* source,
                                      std::uint32_t flags) {
        applyAreaDamage(radius, amount, centre, types, ItemHandle(source), flags);
    };
    RoamingCombatant::worldTime = [](std::uint32_t& timeOfDay, std::int32_t& day) {
        // The clock may be absent when this is called; false tells the caller that neither output
        // was set.
        if (!worldClock)
            return false;
        timeOfDay = worldClock->clock.timeOfDay;
        day = worldClock->clock.day;
        return true;
    };
    RoamingCombatant::spellRow = [](int spell, CreatureSpellRow& out) {
        const SpellInfo* info = magicManager ? magicManager->getSpellInfo(spell) : nullptr;
        if (!info)
            return false;
        // The values are matched by position, so their order must follow the fields of
        // CreatureSpellRow.
        out = {info->id, info->targetMode, info->flags, info->minDamage, info->maxDamage, info->manaCost};
        return true;
    };
    RoamingCombatant::castSpell = [](Item* caster, int spell, Item* target, std::uint32_t flags, int animation,
                                     int endCallback) {
        // Without a magic manager the cast is dropped, and the caller is not told.
        if (magicManager)
            magicManager->castSpell(caster, spell, target, flags, animation, endCallback);
    };
    Combatant::itemFades.fadeOut = [](std::int32_t flags, std::uint32_t delayMs, Item* item, std::uint32_t stepMs,
                                      std::uint32_t sinkDelayMs, std::uint32_t sinkStepMs) {
        startFadeOutItem(flags, delayMs, ItemHandle(item), stepMs, sinkDelayMs, sinkStepMs);
    };

    // Tested only after all the steps have run, so that one start shows every failure in this
    // list, not just the first. The managers that did come up are kept even when the result is
    // false; destroyManagers removes them.
    const struct {
        bool exists;
        const char* failure;
    } checks[] = {
        {currentBitmapManager != nullptr, "Bitmap manager failed."},
        {appearanceArchive != nullptr, "Appearance manager failed."},
        {gamePalette != nullptr, "Game Palette manager failed."},
        {typeNameManager != nullptr, "Type Name Manager failed."},
        {debugDrawList != nullptr, "Debug system failed."},
        {fastArea != nullptr, "Fast area system failed."},
        {globalPhysics != nullptr, "Global physics system failed."},
        {triggerSystem != nullptr, "Trigger system failed."},
        {npcData != nullptr, "NPC data manager failed."},
        {areaTable != nullptr, "Area manager failed."},
        {highwayManager != nullptr, "Global highway manager failed."},
        {activitySchedules != nullptr, "NPC activity manager failed."},
        {polyListManager != nullptr, "Poly list manager failed."},
        {combatSystem != nullptr, "Combat system failed."},
        {enclosedSpaceSystem != nullptr, "Enclosed Space system failed."},
        {sfxLoaded_, "Sound system failed."},
        {keymapManager != nullptr, "Keymap manager failed."},
        {selectionManager != nullptr, "Selection manager failed."},
        // The game cannot run on an empty type database.
        {typesLoaded_, "Type database failed."},
        {registryManager != nullptr, "Registry Manager failed."},
        {animFileManager != nullptr, "Animation file Manager failed."},
        {motionSounds != nullptr, "Motion Sound Effect Manager failed."},
        {hintManager != nullptr, "Hint Manager failed."},
    };
    // The player learns each failure text, with the files reported on the way that caused it.
    bool ok = true;
    for (const auto& check : checks) {
        if (!check.exists) {
            // The text goes both to the log and to the startup report.
            logMessage("%s", check.failure);
            StartupReport::note(check.failure);
            ok = false;
        }
    }
    return ok;
}

// Follows its own order, not the reverse of creation. It can be called again, or after a creation
// that failed halfway, because destroy skips null pointers and clears the ones it handles.
// TextManager, BookArchive and Type have no pointer tested here, so the observer hears of them on
// each call.
void GameSetup::destroyManagers()
{
    destroy(hintManager, "HintManager");
    destroy(polyListManager, "PolyListManager");
    destroy(combatSystem, "CombatSystem");
    destroy(enclosedSpaceSystem, "EnclosedSpaceSystem");
    // Undoes the sink that createManagers sets whether or not the system itself came up.
    EnclosedSpace::setMessageSink(nullptr);
    destroy(motionSounds, "MotionSoundEffectManager");
    // Has to be asked beforehand, because destroyBitmapManagers sets all three pointers to null.
    const bool hadBitmaps = bitmaps_[0] || bitmaps_[1] || bitmaps_[2];
    destroyBitmapManagers();
    if (hadBitmaps)
        observe("BitmapManager", false);
    destroy(appearanceArchive, "AppearanceArchive");
    destroy(gamePalette, "GamePalette");
    destroy(fastArea, "FastArea");
    if (debugDrawList)
        debugDrawList->clear();
    destroy(debugDrawList, "DebugDrawList");
    destroy(globalPhysics, "GlobalPhysics");
    destroy(triggerSystem, "TriggerSystem");
    destroy(highwayManager, "HighwayManager");
    destroy(npcData, "NPCDataManager");
    destroy(areaTable, "AreaTable");
    destroy(activitySchedules, "ActivityScheduleTable");
    destroy(keymapManager, "KeymapManager");
    destroy(registryManager, "RegistryManager");
    destroy(animFileManager, "AnimFileManager");
    TextManager::close();
    observe("TextManager", false);
    // The sound world and the gump sink are unhooked before the sound manager, the sound database
    // and the types go.
    uninstallGameSoundWorld();
    ItemGumpSink::uninstall();
    if (soundSwitch)
        destroy(soundManager, "SoundManager");
    // The database has to release what it holds before it is deleted.
    if (sfxDatabase)
        sfxDatabase->release();
    destroy(sfxDatabase, "SfxDatabase");
    sfxLoaded_ = false;
    destroy(selectionManager, "SelectionManager");
    if (typeNameManager)
        typeNameManager->close();
    destroy(typeNameManager, "TypeNameManager");
    BookArchive::close();
    observe("BookArchive", false);
    Type::shutdown();
    typesLoaded_ = false;
    observe("Type", false);
}

void GameSetup::setLanguageFiles()
{
    // Needed because the suffix is added to the current name: without the reset, a second call for
    // French would turn text-fr.flx into text-fr-fr.flx.
    dataFileNames.reset();
    languageIndex = 0;

    // Three characters are kept, not two, so that only an exact two-letter code matches. "French"
    // becomes "fre", matches nothing and leaves the default names, just as "En" does.
    const std::string language = lowerCase(std::string(gameSettings.language.value).substr(0, 3));
    if (language == "fr" || language == "de") {
        dataFileNames.typeNames = withLanguageSuffix(dataFileNames.typeNames, language);
        dataFileNames.text = withLanguageSuffix(dataFileNames.text, language);
        dataFileNames.miscText = withLanguageSuffix(dataFileNames.miscText, language);
        dataFileNames.speech = withLanguageSuffix(dataFileNames.speech, language);
        // The book name is built afresh instead of being given the suffix.
        dataFileNames.books = "books-" + language + ".flx";
        // French is 1 and German 2; other languages keep the 0 set above.
        languageIndex = language == "fr" ? 1 : 2;
        return;
    }
    // For these languages just three archives change; speech, music and books keep their default
    // names, and languageIndex stays 0.
    for (const char* breakLanguage : breakLanguages) {
        if (language == breakLanguage) {
            dataFileNames.typeNames = "tnbrk." + language;
            dataFileNames.text = "tbrk." + language;
            dataFileNames.miscText = "mbrk." + language;
            return;
        }
    }
}

bool GameSetup::findSoundData()
{
    // Stays empty when the archives are found in the local sound folder, which is tried before a
    // CD.
    cdRoot.clear();
    const std::string& speech = dataFileNames.speech;
    const std::string& music = dataFileNames.music;
    const std::string localSpeech = dataPath("sound", speech.c_str());
    const std::string localMusic = dataPath("sound", music.c_str());
    // Both archives must come from the same place: a local speech file without local music does
    // not count, and the search moves on to the CDs.
    if (bothExist(localSpeech, localMusic)) {
        speechPath = localSpeech;
        musicPath = localMusic;
        return true;
    }

    std::vector<std::string> roots;
    // A root named on the command line goes in first, so it wins over the mounted CDs.
    if (std::string root = CdLocator::commandLineRoot(win::getCommandLine()); !root.empty())
        roots.push_back(std::move(root));
    for (std::string& root : CdLocator::mountedGameCds())
        roots.push_back(std::move(root));
    for (std::string root : roots) {
        if (root.back() != '/')
            root += '/';
        // Set before the files are tested, so after a search of the roots without success it holds
        // the last one tried.
        cdRoot = root;
        const std::string cdSpeech = win::resolvePath(root + "sound/" + speech);
        const std::string cdMusic = win::resolvePath(root + "sound/" + music);
        if (bothExist(cdSpeech, cdMusic)) {
            speechPath = cdSpeech;
            musicPath = cdMusic;
            return true;
        }
    }
    return false;
}

void GameSetup::destroyBitmapManagers()
{
    // The reference is needed so that setting manager to null clears the array entry itself.
    for (BitmapManager*& manager : bitmaps_) {
        // Dropped before the delete, so that the shared pointer does not refer to a manager that
        // is being destroyed.
        if (manager == currentBitmapManager)
            currentBitmapManager = nullptr;
        delete manager;
        manager = nullptr;
    }
    // Also covers a current manager that was not one of the three.
    currentBitmapManager = nullptr;
}

bool GameSetup::createBitmapManagers()
{
    // The old managers go even if the new ones cannot be made, so pointers to them must not be
    // kept across this call.
    destroyBitmapManagers();
    for (const BitmapSet& set : bitmapSets) {
        const std::string path = dataPath("static", set.bitmaps);
        // Existing archives are left as they are; the open below is for missing ones, which it
        // makes.
        if (win::fileExists(path.c_str()))
            continue;
        FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, bitmapArchiveEntries, 1);
        if (!archive.isOpen()) {
            reportArchive(path);
            // Leaves with no manager at all and currentBitmapManager null.
            return false;
        }
        // Closed again before a BitmapManager is given the same path.
        archive.close();
    }
    for (int set = 0; set < bitmapSetCount; ++set) {
        // All three sets get a manager, whichever one is chosen as current below.
        bitmaps_[set] = new BitmapManager(dataPath("static", bitmapSets[set].bitmaps),
                                          dataPath("static", bitmapSets[set].info), canWriteData());
    }
    // Compressed textures win over 16-bit ones: with both flags at 1 the third set is used, with
    // only textures16 at 1 the second. A value other than 1 counts as off.
    currentBitmapManager = compressedTextures == 1 ? bitmaps_[2] : textures16 == 1 ? bitmaps_[1] : bitmaps_[0];
    return true;
}

void GameSetup::use16BitTextures(int flag)
{
    // The choice shows only after the rebuild below, and not while compressedTextures is 1, since
    // that is tested first.
    textures16 = flag;
    createBitmapManagers();
}

void GameSetup::useCompressedTextures(int flag)
{
    if (flag == 1) {
        // Compressed textures bring 16-bit ones with them, and switching compression off does not
        // undo that: after 1 and then 0, textures16 is still 1 and the 16-bit set becomes current.
        textures16 = 1;
        compressedTextures = 1;
    } else {
        compressedTextures = 0;
    }
    createBitmapManagers();
}

bool isCinematicActive()
{
    // NPC 0 is the avatar. A script holding the avatar is enough by itself; the camera is asked
    // only if the application and its camera exist.
    return npcTable[0].isScriptHeld() || (gameApp && gameApp->camera && gameApp->camera->hasScriptedCamera());
}
