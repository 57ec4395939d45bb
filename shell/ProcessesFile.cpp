// SaveGameManager: the processes file, written and read through the save stream.
#include "shell/SaveGameManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <exception>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/MotionSoundEffectManager.h"
#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/GameState.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "Gumps/GumpDispatcher.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/supports/MovingSupport.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "usecode/ItemLights.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/GameTick.h"
#include "shell/GameViewGump.h"
#include "shell/ProcessFactory.h"
#include "shell/ProcessesLayout.h"
#include "shell/SaveBlocks.h"
#include "shell/WorldClock.h"
#include "talk/LineTranslation.h"
#include "ui/JournalBook.h"
#include "usecode/HintManager.h"
#include "usecode/TriggerSystem.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandleTable.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace {

constexpr int ItemProcessKind = 1;
// The miscellaneous text a failed load shows.
constexpr int LoadFailedText = 249;
// Animation callbacks of conversation gestures, which are not saved.
constexpr std::int32_t GestureCallbackIndex = 18;

void clearGestureCallbacks(int npc)
{
    Item* item = npcData ? npcData->liveItem(npc) : nullptr;
    if (QOAnimCon* controller = Item::isLive(item) ? item->getAnimController() : nullptr)
        controller->clearCallbackIndex(GestureCallbackIndex);
}

void runSoundUpdate()
{
    if (soundSwitch && soundManager)
        soundManager->update();
}

// The avatar's world position: x and y as i32, z as i16, then two bytes without meaning.
void writeAvatarPosition()
{
    float position[3] = {0.0f, 0.0f, 0.0f};
    Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
    if (avatar && currentItemStore) {
        position[0] = static_cast<float>(currentItemStore->worldX(avatar));
        position[1] = static_cast<float>(currentItemStore->worldY(avatar));
        position[2] = static_cast<float>(avatar->z());
    } else if (npcData) {
        for (int i = 0; i < 3; ++i)
            position[i] = npcData->avatarPosition()[static_cast<std::size_t>(i)];
    }
    SaveStream::writeI32(static_cast<std::int32_t>(position[0]));
    SaveStream::writeI32(static_cast<std::int32_t>(position[1]));
    SaveStream::writeU16(static_cast<std::uint16_t>(static_cast<std::int16_t>(position[2])));
    SaveStream::writeU16(0);
}

bool readAvatarPosition(Vector3& position)
{
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::uint16_t z = 0;
    std::uint16_t unused = 0;
    if (!SaveStream::readI32(x) || !SaveStream::readI32(y) || !SaveStream::readU16(z) || !SaveStream::readU16(unused))
        return false;
    position = Vector3(static_cast<float>(x), static_cast<float>(y), static_cast<float>(static_cast<std::int16_t>(z)));
    return true;
}

void reportUnsaved(const char* format, const Process& process)
{
    char text[256];
    std::snprintf(text, sizeof text, format, process.getName());
    SaveGameManager::showMessage(text);
}

void writeProcessList()
{
    for (Process* process = firstProcess(-1); process; process = nextProcess()) {
        const int type = process->getProcType();
        if (type == 0)
            continue;
        if (type == -1) {
            reportUnsaved("%s doesn't save\n", *process);
            continue;
        }
        if (type < 1 || type > SaveGameManager::HighestSavedType) {
            reportUnsaved("%s has invalid procType\n", *process);
            continue;
        }
        ProcessesLayout::note(std::string("the process ") + process->getName() + " (pid " +
                              std::to_string(process->getPid()) + ")");
        SaveStream::writeU32(static_cast<std::uint32_t>(type));
        if (type != ProcessFactory::NothingType)
            process->save(nullptr);
        runSoundUpdate();
    }
    ProcessesLayout::note("the end of the process list");
    SaveStream::writeI32(SaveGameManager::EndMark);
}

// A process built unregistered, loaded and put back under its saved pid; false (the process gone)
// when its record is refused. A record whose reading throws (an allocation it cannot have, a value
// out of a container's range) is refused too.
bool reloadUnderSavedPid(Process* process)
{
    bool loaded = false;
    try {
        loaded = process->load(nullptr) != 0 && !SaveStream::error && reregisterProcess(process);
    } catch (const std::exception& error) {
        logMessage("%s: reading its record failed: %s", process->getName(), error.what());
    }
    if (loaded)
        return true;
    process->setPid(-1);
    delete process;
    return false;
}

// Registration stays off while the processes of the file are put back, and comes back however
// their reading ends.
class UnregisteredProcesses {
public:
    UnregisteredProcesses() { setProcessRegistrationEnabled(false); }
    ~UnregisteredProcesses() { setProcessRegistrationEnabled(true); }
    UnregisteredProcesses(const UnregisteredProcesses&) = delete;
    UnregisteredProcesses& operator=(const UnregisteredProcesses&) = delete;
};

// The processes of the file, each put back under its saved pid. False, after the fatal message,
// for a type without a class or a record its class refuses.
bool readProcessList()
{
    const UnregisteredProcesses unregistered;
    int previous = -1;
    bool ok = true;
    for (;;) {
        std::uint32_t word = 0;
        if (!SaveStream::readU32(word))
            break;
        const auto type = static_cast<std::int32_t>(word);
        if (type == SaveGameManager::EndMark)
            break;
        if (type == ProcessFactory::NothingType)
            continue;
        char text[160];
        Process* process = ProcessFactory::create(type);
        if (!process) {
            std::snprintf(text, sizeof text, "process list (no constructor for procType=%d)", type);
            SaveGameManager::failedBlock = text;
            std::snprintf(text, sizeof text, "Error: no constructor for procType=%d (prev=%d).", type, previous);
            logMessage("%s", text);
            SaveGameManager::fatal(text);
            ok = false;
            break;
        }
        if (!reloadUnderSavedPid(process)) {
            std::snprintf(text, sizeof text, "process list (procType=%d could not be read)", type);
            SaveGameManager::failedBlock = text;
            std::snprintf(text, sizeof text, "Error: procType=%d (prev=%d) could not be read.", type, previous);
            logMessage("%s", text);
            SaveGameManager::fatal(text);
            ok = false;
            break;
        }
        previous = type;
    }
    return ok;
}

// The game view lets go of what its interface holds (a drag, a pressed item, its bar) and every
// gump open over the world closes, so that nothing keeps an item of the world being torn down.
// The open book and the view's speed-warning icons stay: the view keeps the icons for the run.
void closeWorldGumps()
{
    Gump* top = gumpDispatcher ? gumpDispatcher->getTopGump() : nullptr;
    if (!top)
        return;
    // The scan starts again after each close; a child that stays where it was is passed over.
    std::vector<const Gump*> stayed;
    if (auto* view = dynamic_cast<GameViewGump*>(top)) {
        view->resetInterface();
        stayed.assign(std::begin(view->speedWarnings), std::end(view->speedWarnings));
    }
    stayed.push_back(findOpenJournal());
    for (Gump* child = top->children.first(); child;) {
        if (std::find(stayed.begin(), stayed.end(), child) != stayed.end()) {
            child = GumpList::after(child);
            continue;
        }
        child->close();
        if (top->children.contains(child))
            stayed.push_back(child);
        child = top->children.first();
    }
    // Events queued for the gumps just closed or for the old world are never delivered.
    while (gumpDispatcher->removePending()) {
    }
}

void tearDownGame()
{
    if (gameApp && gameApp->worldView)
        gameApp->worldView->reload = 1;
    if (soundSwitch && gameApp && gameApp->getWindow() && soundManager)
        restartSoundManager();
    if (gameApp && gameApp->camera) {
        // A running scripted camera ends before the handles it holds go; the bar, input and
        // listener it took come back rather than staying with the loaded game.
        gameApp->camera->deleteScriptedCamera(true);
        gameApp->camera->releaseFollowedItem();
        gameApp->camera->releaseTargetMesh();
    }
    if (hintManager)
        hintManager->clear();
    if (motionSounds)
        motionSounds->clear();
    Poof::freeAll();
    // The lock goes quietly: the locked body leaving the emptied fast area would pass it on.
    if (combatSystem)
        combatSystem->dropLock();
    if (fastArea) {
        fastArea->finishAllRequests();
        fastArea->update(nullptr, nullptr, false, true);
    }
    if (globalPhysics)
        globalPhysics->clear();
    // The avatar control lets go of the item it controlled.
    if (avatarControl)
        avatarControl->reset();
    closeWorldGumps();
    if (combatSystem)
        combatSystem->reset();
    killAllProcesses();
    MovingSupport::destroyAll();
    weatherSystem.releaseResources();
    ItemLights::clear();
    if (lightManager)
        lightManager->removeAll();
    if (gameApp)
        gameApp->currentMap = nullptr;
    if (triggerSystem)
        triggerSystem->releaseItems();
    ItemHandleTable::destroy();
    if (gameMapTable)
        gameMapTable->destroyAll();
}

// The block being read: an exception that ends the reading is that block's damage.
const char* readingBlock = nullptr;

// Whether the block was read whole; the first that was not is kept as the load's failed block.
bool blockRead(bool read, const char* block)
{
    if (read && !SaveStream::error)
        return true;
    if (SaveGameManager::failedBlock.empty())
        SaveGameManager::failedBlock = block;
    return false;
}

// Reads the block; whether it was read whole (blockRead).
template <typename Read>
bool readBlock(const char* block, Read read)
{
    readingBlock = block;
    return blockRead(read(), block);
}

bool readClockProcesses()
{
    initProcessTable();
    const UnregisteredProcesses unregistered;
    return reloadUnderSavedPid(new GameTick) && reloadUnderSavedPid(new WorldClock);
}

void finishReading(bool failed)
{
    if (SaveStream::current)
        std::fclose(SaveStream::current);
    SaveStream::current = nullptr;
    SaveGameManager::loading = false;
    SaveGameManager::loadPending = false;
    // The NPCs of every loaded map find their items again.
    for (int number = 0; npcData && gameMapTable && number < GameMapTable::mapCount; ++number) {
        if (GameMap* map = gameMapTable->findMap(number)) {
            npcData->bindRegionNpcs(map);
            runSoundUpdate();
        }
    }
    if (failed) {
        SaveStream::error = true;
        logMessage("%s: the %s is damaged", SaveGameManager::currentFile.c_str(),
                   SaveGameManager::failedBlock.c_str());
        SaveGameManager::showMessage(translateLineByNumber(LoadFailedText, "Error reading save game.")->getText());
        win::deleteFile(dataPath("savegame", "start.dat").c_str());
    }
    runSoundUpdate();
}

// The blocks of the processes file after the version words, into the torn-down game.
enum class Read { Whole, Damaged, ProcessListRefused };

// The Hostile bit of each record of the NPC table as read. A combatant made while the game is read
// starts as its class does, hostile only when born so; the table's bit is the saved game's own (a
// born-hostile character stays hostile either way).
std::vector<bool> hostilityOfTable()
{
    std::vector<bool> hostile(NPCRecord::tableSize);
    for (int npc = 0; npc < NPCRecord::tableSize; ++npc)
        hostile[std::size_t(npc)] = (npcTable[npc].flags & NPCFlag::Hostile) != 0;
    return hostile;
}

void giveBackHostility(const std::vector<bool>& hostile)
{
    for (int npc = 0; npc < NPCRecord::tableSize && std::size_t(npc) < hostile.size(); ++npc)
        if (hostile[std::size_t(npc)])
            npcTable[npc].flags |= NPCFlag::Hostile;
        else if (!(npcTable[npc].flags & NPCFlag::BornHostile))
            npcTable[npc].flags &= ~NPCFlag::Hostile;
}

Read readGame(const SaveBlocks& blocks)
{
    Vector3 avatarPosition;
    bool ok = readBlock("story flag block", blocks.storyFlags.load) && readBlock("NPC table", blocks.npcTable.load) &&
              readBlock("avatar position", [&] { return readAvatarPosition(avatarPosition); }) &&
              readBlock("armour block", blocks.armour.load);
    const std::vector<bool> savedHostility = hostilityOfTable();
    if (gameApp)
        gameApp->startPosition = avatarPosition;
    ok = ok && readBlock("clock block", [&] { return readClockProcesses(); });

    GameMap* map = nullptr;
    if (ok) {
        readingBlock = "avatar's map";
        if (npcData)
            npcData->resetLiveItems();
        if (gameMapTable) {
            gameMapTable->init();
            map = gameMapTable->getMap(npcData ? npcData->avatarMap() : -1);
        }
        ok = blockRead(map != nullptr, "avatar's map");
        if (gameApp)
            gameApp->currentMap = map;
        if (map && soundSwitch && soundManager) {
            soundManager->resetAcoustics();
            soundManager->setAcousticEnvironment((map->flags >> 2) & 0x7Fu);
        }
    }
    ok = ok && readBlock("item handle table", [&] { return ItemHandleTable::load(static_cast<std::FILE*>(nullptr)); });
    if (ok && combatSystem)
        combatSystem->reset();
    ok = ok && readBlock("world view block", blocks.worldView.load) && readBlock("camera block", blocks.camera.load);
    if (ok && gameApp)
        map->itemStore()->setView(gameApp->worldView);
    if (ok && !readBlock("process list", readProcessList))
        return Read::ProcessListRefused;
    if (ok && npcData)
        npcData->setAvatarMap(map->number);
    if (ok && fastArea && gameApp) {
        fastArea->update(gameApp->worldView, map, false, false);
    }
    ok = ok && readBlock("fast-area block", blocks.fastArea.load) && readBlock("NPC data block", blocks.npcData.load);
    if (ok && npcData)
        npcData->bindRegionNpcs(map);
    if (ok && gameApp)
        gameApp->startWorld();
    ok = ok && readBlock("interface bar block", blocks.interfaceBar.load);
    if (ok) {
        reapplyAvatarArmourLooks();
        if (npcData)
            npcData->showAllEquipment();
        QOAnimCon::postLoadAll();
    }
    ok = ok && readBlock("light block", blocks.lights.load) && readBlock("weather block", blocks.weather.load) &&
         readBlock("magic block", blocks.magic.load) && readBlock("physics block", blocks.physics.load) &&
         readBlock("moving-support block", blocks.movingSupports.load) &&
         readBlock("highway block", blocks.highways.load) && readBlock("hint block", blocks.hints.load);
    if (ok) {
        for (Process* process = firstProcess(ItemProcessKind); process; process = nextProcess())
            if (process->getProcType() > 0)
                process->postLoad();
        if (magicManager)
            magicManager->fixLoadedEntries();
    }
    ok = ok && readBlock("combat block", blocks.combat.load);
    if (ok)
        giveBackHostility(savedHostility);
    if (ok && gameApp)
        gameApp->bindAvatarControl();
    // The tear-down cleared the held direction; a movement key still down goes on walking.
    if (ok && avatarControl)
        avatarControl->takeHeldMovementKey();
    if (ok) {
        clearGestureCallbacks(0);
        for (int npc = 1; combatSystem && npc < CombatSystem::combatantCount; ++npc)
            if (combatSystem->getCombatant(npc))
                clearGestureCallbacks(npc);
    }
    ok = ok && readBlock("journal notes block", blocks.journalNotes.load) && readBlock("sound block", blocks.sound.load) &&
         readBlock("avatar use block", blocks.avatarUse.load) && readBlock("wave block", blocks.waves.load) &&
         readBlock("window block", blocks.windows.load);
    // The right button still down moves on too; asked after the avatar's use block, since a seat or
    // bed loaded with it takes the press instead.
    if (ok && avatarControl)
        avatarControl->takeHeldMoveButton();
    if (ok)
        QOAnimCon::poseAllAfterLoad();
    return ok ? Read::Whole : Read::Damaged;
}

} // namespace

bool SaveGameManager::writeProcesses(const char* path)
{
    if (saveLockCount > 0)
        return false;
    clearGestureCallbacks(0);
    currentFile = path;
    streamError = false;
    const std::string temporary = std::string(path) + ".tmp";
    stream = std::fopen(temporary.c_str(), "wb");
    if (!stream)
        streamError = true;
    const SaveBlocks& blocks = saveBlocks();

    ProcessesLayout::begin();
    SaveStream::writeU32(ProcessesVersion);
    SaveStream::writeU32(ProcessesSecondVersion);
    ProcessesLayout::note("the story flags");
    blocks.storyFlags.save();
    ProcessesLayout::note("the NPC table");
    blocks.npcTable.save();
    ProcessesLayout::note("the avatar's position");
    writeAvatarPosition();
    ProcessesLayout::note("the armour block");
    blocks.armour.save();
    ProcessesLayout::note("the game tick");
    if (gameTick)
        gameTick->save(nullptr);
    else
        streamError = true;
    ProcessesLayout::note("the world clock");
    if (worldClock)
        worldClock->save(nullptr);
    else
        streamError = true;

    for (int number = 0; gameMapTable && number < GameMapTable::mapCount; ++number) {
        GameMap* map = gameMapTable->findMap(number);
        if (!map || !map->itemStore())
            continue;
        // A pool file that cannot be written fails the save like a short write.
        if (!streamError && !map->itemStore()->savePools(true))
            streamError = true;
        runSoundUpdate();
    }

    // The bodies' items get their handles before the handle table is written, and the items the
    // last queries met hold none.
    if (globalPhysics) {
        globalPhysics->forgetQueryHits();
        globalPhysics->prepareSave();
    }
    ProcessesLayout::note("the item handle table");
    ItemHandleTable::save(static_cast<std::FILE*>(nullptr));
    const std::pair<const SaveBlocks::Block*, const char*> before[] = {{&blocks.worldView, "the world view block"},
                                                                       {&blocks.camera, "the camera block"}};
    for (const auto& [block, name] : before) {
        ProcessesLayout::note(name);
        block->save();
    }
    writeProcessList();
    const std::pair<const SaveBlocks::Block*, const char*> after[] = {
        {&blocks.fastArea, "the fast-area block"},        {&blocks.npcData, "the NPC data block"},
        {&blocks.interfaceBar, "the interface bar block"}, {&blocks.lights, "the light block"},
        {&blocks.weather, "the weather block"},           {&blocks.magic, "the magic block"},
        {&blocks.physics, "the physics block"},           {&blocks.movingSupports, "the moving-support block"},
        {&blocks.highways, "the highway block"},          {&blocks.hints, "the hint block"},
        {&blocks.combat, "the combat block"},             {&blocks.journalNotes, "the journal notes block"},
        {&blocks.sound, "the sound block"},               {&blocks.avatarUse, "the avatar use block"},
        {&blocks.waves, "the wave block"},                {&blocks.windows, "the open windows block"}};
    for (const auto& [block, name] : after) {
        ProcessesLayout::note(name);
        block->save();
    }

    if (stream && std::fclose(stream) != 0)
        streamError = true;
    stream = nullptr;
    quickSavePending = false;
    if (streamError || !win::replaceFile(temporary.c_str(), path)) {
        streamError = true;
        win::deleteFile(temporary.c_str());
        return false;
    }
    return true;
}

bool SaveGameManager::readProcesses(const char* path)
{
    saveLockCount = 0;
    streamError = false;
    failedBlock.clear();
    currentFile = path;
    loading = true;
    stream = std::fopen(path, "rb");
    if (!stream)
        streamError = true;

    std::uint32_t version = 0;
    std::uint32_t second = 0;
    if (!SaveStream::readU32(version) || version != ProcessesVersion || !SaveStream::readU32(second) ||
        second != ProcessesSecondVersion) {
        // A file that is not a processes file changes nothing.
        failedBlock = "processes file version";
        if (stream)
            std::fclose(stream);
        stream = nullptr;
        loading = false;
        loadPending = false;
        return false;
    }

    const SaveBlocks& blocks = saveBlocks();
    tearDownGame();
    // Whatever a damaged block makes its reading throw is that block's damage: the load is refused
    // as for any other.
    Read read = Read::Damaged;
    readingBlock = nullptr;
    try {
        read = readGame(blocks);
    } catch (const std::exception& error) {
        logMessage("%s: reading the %s failed: %s", path, readingBlock ? readingBlock : "processes file", error.what());
        if (failedBlock.empty())
            failedBlock = readingBlock ? readingBlock : "processes file";
    }
    if (read == Read::ProcessListRefused) {
        finishReading(true);
        return false;
    }
    const bool ok = read == Read::Whole;
    // Rows no block took a reference on go only now: the avatar's use record, last in the file,
    // names the item in use by its row.
    ItemHandleTable::finishLoad();
    finishReading(!ok);
    return ok;
}
