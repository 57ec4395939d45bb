// SaveGameManager: save games in numbered slots, and start.dat, which names the slot the next start
// continues.
#include "shell/SaveGameManager.h"

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "Gumps/GumpDispatcher.h"
#include "core/GameState.h"
#include "core/Quaternion.h"
#include "npc/ArmourTable.h"
#include "npc/HighwayManager.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "platform/win/FileIo.h"
#include "platform/win/FileSystem.h"
#include "scene/CameraController.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/GamePalette.h"
#include "shell/SaveGameFile.h"
#include "shell/Thumbnail.h"
#include "shell/WorldClock.h"
#include "talk/GlobalFlags.h"
#include "ui/BookPlaces.h"
#include "ui/InterfaceBar.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

namespace savegameslots {

constexpr const char* SaveFailed = "Error while saving game.";
constexpr const char* LoadFailed = "Error reading save game";
constexpr int MapCount = GameMapTable::mapCount;

std::string slotPath(int slot, const char* extension)
{
    if (slot == SaveGameManager::ScratchSlot)
        return dataPath("savegame", (std::string("roundtrip.") + extension).c_str());
    char name[32];
    std::snprintf(name, sizeof name, "q7game%d.%s", slot, extension);
    return dataPath(slot == 0 ? "static" : "savegame", name);
}

std::string savegamePath(const std::string& name)
{
    return dataPath("savegame", name.c_str());
}

std::string poolName(int map)
{
    return "nonfixed." + std::to_string(map);
}

void deleteStartFile()
{
    win::deleteFile(savegamePath("start.dat").c_str());
}

void runSoundUpdate()
{
    if (soundSwitch && soundManager)
        soundManager->update();
}

bool isScratch(int slot)
{
    return slot == SaveGameManager::ScratchSlot;
}

// The player is told and start.dat goes; the scratch slot's failure is only logged.
bool saveFailed(int slot)
{
    if (isScratch(slot)) {
        logMessage("%s", SaveFailed);
        return false;
    }
    SaveGameManager::showMessage(SaveFailed);
    deleteStartFile();
    return false;
}

// The slot's file name, as the player's messages name it.
std::string slotName(int slot)
{
    return isScratch(slot) ? "roundtrip.sav" : "q7game" + std::to_string(slot) + ".sav";
}

// "Error reading save game", with the slot file and what of it is damaged, on standard error and
// in the box (only in the log for the scratch slot).
void reportLoadFailure(int slot, const std::string& reason)
{
    const std::string text = std::string(LoadFailed) + " " + slotName(slot) + ": " + reason;
    if (isScratch(slot)) {
        logMessage("%s", text.c_str());
        return;
    }
    std::fprintf(stderr, "%s\n", text.c_str());
    SaveGameManager::showMessage(text.c_str());
}

bool loadFailed(int slot, const std::string& reason)
{
    SaveGameManager::streamError = true;
    reportLoadFailure(slot, reason);
    if (!isScratch(slot))
        deleteStartFile();
    return false;
}

// While the scratch slot's processes file is read (and the running game read back after its
// failure), that failure is only logged, and start.dat, which it deletes, is put back.
class ScratchLoadQuiet {
public:
    explicit ScratchLoadQuiet(int slot) : on_(isScratch(slot))
    {
        if (!on_)
            return;
        shown_ = SaveGameManager::setMessageSink([](const char* text) { logMessage("%s", text); });
        std::ifstream in(savegamePath("start.dat"), std::ios::binary);
        hadStart_ = static_cast<bool>(in);
        start_.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ~ScratchLoadQuiet()
    {
        if (!on_)
            return;
        SaveGameManager::setMessageSink(shown_);
        const std::string path = savegamePath("start.dat");
        if (hadStart_ && !win::fileExists(path.c_str()))
            win::replaceFileContents(win::resolvePath(path), start_, -1);
    }
    ScratchLoadQuiet(const ScratchLoadQuiet&) = delete;
    ScratchLoadQuiet& operator=(const ScratchLoadQuiet&) = delete;

private:
    bool on_;
    bool hadStart_ = false;
    std::string start_;
    SaveGameManager::MessageSink shown_ = nullptr;
};

// While a slot loads, the running game is kept: a process the slot cannot rebuild refuses the slot
// like any other damaged block instead of ending the game. The reader has logged its text.
void refuseSlot(const char*) {}

// The header of the running game: where the avatar stands and looks, the camera, map and time.
SaveGameHeader runningGameHeader()
{
    SaveGameHeader header;
    if (!gameApp)
        return header;
    Item* avatar = gameApp->getAvatar();
    if (avatar && currentItemStore) {
        header.avatarPosition[0] = static_cast<float>(currentItemStore->worldX(avatar));
        header.avatarPosition[1] = static_cast<float>(currentItemStore->worldY(avatar));
        header.avatarPosition[2] = static_cast<float>(avatar->z());
        const Quaternion q = avatar->getOrientation();
        header.orientation[0] = q.w;
        header.orientation[1] = q.x;
        header.orientation[2] = q.y;
        header.orientation[3] = q.z;
    } else if (npcData) {
        for (int i = 0; i < 3; ++i)
            header.avatarPosition[i] = npcData->avatarPosition()[static_cast<std::size_t>(i)];
    }
    if (gameApp->worldView) {
        header.yaw = gameApp->worldView->yaw();
        header.pitch = gameApp->worldView->pitch();
        header.roll = gameApp->worldView->roll();
    }
    header.startMap = gameApp->currentMap ? gameApp->currentMap->number : -1;
    if (worldClock) {
        header.timeOfDay = worldClock->clock.timeOfDay;
        header.day = worldClock->clock.day;
    }
    return header;
}

void applyCameraAngles(const SaveGameHeader& header)
{
    if (!gameApp || !gameApp->worldView)
        return;
    gameApp->worldView->setYaw(header.yaw);
    gameApp->worldView->setPitch(header.pitch);
    gameApp->worldView->setRoll(header.roll);
    if (gameApp->camera) {
        gameApp->camera->yaw = header.yaw;
        gameApp->camera->pitch = header.pitch;
    }
}

// Work folders inside savegame: the slot's members while they are unpacked, and the running
// game's while a load runs.
constexpr const char* StagingFolder = ".load";
constexpr const char* KeptFolder = ".kept";
// The running game's processes file, written into the kept folder.
constexpr const char* RunningGame = "running.dat";

// A member file in savegame (folder "") or in one of its work folders.
std::string memberPath(const char* folder, const std::string& name)
{
    return savegamePath(*folder ? std::string(folder) + "/" + name : name);
}

// The member files of a game: the processes file, the diary and the pool file of every map.
const std::vector<std::string>& memberNames()
{
    static const std::vector<std::string> names = [] {
        std::vector<std::string> list = {"processes.dat", "diary.txt"};
        for (int map = 0; map < MapCount; ++map)
            list.push_back(poolName(map));
        return list;
    }();
    return names;
}

void deleteMembers(const char* folder)
{
    for (const std::string& name : memberNames())
        win::deleteFile(memberPath(folder, name).c_str());
}

// Makes the member files of folder to those of folder from: each file from holds replaces its
// namesake, each it lacks is deleted. False when a file could not be moved.
bool moveMembers(const char* from, const char* to)
{
    bool moved = true;
    for (const std::string& name : memberNames()) {
        const std::string source = memberPath(from, name);
        if (win::fileExists(source.c_str()))
            moved = win::replaceFile(source.c_str(), memberPath(to, name).c_str()) && moved;
        else
            win::deleteFile(memberPath(to, name).c_str());
    }
    return moved;
}

// The avatar of a new game wears and carries nothing: its equipment slots are emptied (releasing
// their handles, the models leaving the body), then each thing it carries is taken out and
// destroyed with everything inside it.
void emptyAvatarInventory()
{
    if (NPCRecord* record = getNpcRecord(0))
        for (int slot = 0; slot < NPCRecord::equipmentSlots; ++slot)
            record->unequipSlot(slot);
    for (Item* avatar = gameApp ? gameApp->getAvatar() : nullptr; avatar; avatar = gameApp->getAvatar()) {
        Item* content = avatar->getFirstContent();
        if (!content)
            break;
        Item* out = content->removeFromContainer();
        if (!out)
            break;
        ItemHandle(out).destroy();
    }
}

// In place of a slot that does not exist: the game starts anew at the header's place and time.
void startNewGame(const SaveGameHeader& header)
{
    applyArmourSetLook(0);
    emptyAvatarInventory();
    if (auto* view = gumpDispatcher ? dynamic_cast<GameViewGump*>(gumpDispatcher->getTopGump()) : nullptr)
        if (view->interfaceBar)
            view->interfaceBar->reset();
    GlobalFlags::clear();
    bookPlaces.reset();
    if (highwayManager)
        highwayManager->clearSlots();
    if (worldClock)
        worldClock->clock.set(header.timeOfDay, header.day);
    if (gameApp && gameMapTable && gameMapTable->getMap(header.startMap)) {
        const Vector3 position(header.avatarPosition[0], header.avatarPosition[1], header.avatarPosition[2]);
        const Quaternion orientation(header.orientation[0], header.orientation[1], header.orientation[2],
                                     header.orientation[3]);
        gameApp->changeMap(header.startMap, nullptr, false, &position, &orientation, false);
        applyCameraAngles(header);
    }
    GameApp::teachStartingSpells();
    win::deleteFile(savegamePath("start.dat").c_str());
    deleteMembers("");
}

// Copies the slot's members into the staging folder, emptied first; false when one cannot be
// written whole.
bool stageMembers(std::FILE* file, const std::vector<SaveGameFile::Member>& members)
{
    win::createDirectory(dataPath("savegame", "").c_str());
    win::createDirectory(savegamePath(StagingFolder).c_str());
    deleteMembers(StagingFolder);
    for (const SaveGameFile::Member& member : members) {
        if (member.map == SaveGameFile::Member::Diary && member.length == 0)
            continue;
        const std::string name = member.map == SaveGameFile::Member::Processes ? "processes.dat"
                                 : member.map == SaveGameFile::Member::Diary    ? "diary.txt"
                                                                                : poolName(member.map);
        if (!SaveGameFile::extract(file, member, memberPath(StagingFolder, name)))
            return false;
    }
    return true;
}

// Writes the running game into the kept folder and moves the member files it works on there, so
// that a load failing after the running game is torn down can bring it back. False, with savegame
// holding the running game's members, when that cannot be done.
bool keepRunningGame()
{
    win::createDirectory(savegamePath(KeptFolder).c_str());
    deleteMembers(KeptFolder);
    const std::string running = memberPath(KeptFolder, RunningGame);
    // Written whatever locks saving and whatever is pending; the processes that do not save are
    // reported when the player saves, not here.
    const bool quickSave = SaveGameManager::quickSavePending;
    const int locks = std::exchange(SaveGameManager::saveLockCount, 0);
    const SaveGameManager::MessageSink shown = SaveGameManager::setMessageSink([](const char*) {});
    const bool written = SaveGameManager::writeProcesses(running.c_str());
    SaveGameManager::setMessageSink(shown);
    SaveGameManager::saveLockCount = locks;
    SaveGameManager::quickSavePending = quickSave;
    if (written && moveMembers("", KeptFolder))
        return true;
    moveMembers(KeptFolder, "");
    win::deleteFile(running.c_str());
    return false;
}

// Brings back the game kept by keepRunningGame, with its member files.
void restoreKeptGame()
{
    moveMembers(KeptFolder, "");
    const std::string running = memberPath(KeptFolder, RunningGame);
    SaveGameManager::readProcesses(running.c_str());
    win::deleteFile(running.c_str());
}

} // namespace savegameslots

void SaveGameManager::writeStartFile(int slot)
{
    const std::string path = savegameslots::savegamePath("start.dat");
    std::string bytes(SaveGameFile::StartTag, sizeof SaveGameFile::StartTag);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((static_cast<std::uint32_t>(slot) >> (8 * i)) & 0xFF));
    win::replaceFileContents(win::resolvePath(path), bytes, -1);
}

int SaveGameManager::readHeader(int slot, SaveGameHeader& result)
{
    // A failed save or load before this one leaves the flag set, which would fail every read here.
    streamError = false;
    if (slot < -1) {
        result = SaveGameHeader{};
        return 0;
    }
    const bool named = slot == -1;
    if (named) {
        std::FILE* start = std::fopen(savegameslots::savegamePath("start.dat").c_str(), "rb");
        if (!start) {
            result = SaveGameHeader{};
            return 0;
        }
        char tag[sizeof SaveGameFile::StartTag] = {};
        std::uint32_t named = 0;
        const bool names = std::fread(tag, 1, sizeof tag, start) == sizeof tag &&
                           std::memcmp(tag, SaveGameFile::StartTag, sizeof tag) == 0 && SaveStream::readU32(named, start);
        std::fclose(start);
        SaveStream::error = false;
        if (!names || named > INT32_MAX)
            return 0;
        slot = static_cast<int>(named);
    }
    const std::string path = savegameslots::slotPath(slot, "sav");
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        if (named)
            logMessage("%s, named by start.dat, is missing; a new game starts", path.c_str());
        result = SaveGameHeader{};
        return 0;
    }
    const SaveGameFile::HeaderResult read = SaveGameFile::readHeader(file, result);
    std::fclose(file);
    if (read != SaveGameFile::HeaderResult::Read) {
        // The game the player meant to continue cannot be: the player is told, the log says why.
        if (named) {
            const char* why = read == SaveGameFile::HeaderResult::WrongTag ? "is not a save game" : "has a damaged header";
            logMessage("%s, named by start.dat, %s; a new game starts", path.c_str(), why);
            savegameslots::reportLoadFailure(slot, std::string("it ") + why);
        }
        return 0;
    }
    // A start in a map the game does not have would end the program: the slot is refused instead.
    // Without a map table (no game running) there is nothing to start, so nothing is checked.
    if (named && gameMapTable && !gameMapTable->terrainCovers(result.startMap, 0, 0)) {
        const std::string why = "its header names map " + std::to_string(result.startMap) + ", which does not exist";
        logMessage("%s, named by start.dat: %s; a new game starts", path.c_str(), why.c_str());
        savegameslots::reportLoadFailure(slot, why);
        result = SaveGameHeader{};
        return 0;
    }
    header = result;
    return slot;
}

bool SaveGameManager::save(int slot, const char* firstText, const char* label)
{
    if (saveLockCount > 0)
        return savegameslots::saveFailed(slot);
    streamError = false;
    if (slot <= 0 && !savegameslots::isScratch(slot))
        return false;
    const std::string temporary = savegameslots::slotPath(slot, "tmp");
    std::FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) {
        win::createDirectory(dataPath("savegame", "").c_str());
        file = std::fopen(temporary.c_str(), "wb");
    }
    if (!file)
        return savegameslots::saveFailed(slot);

    bool ok = true;
    {
        SaveStreamScope scope(file);
        SaveGameHeader written = savegameslots::runningGameHeader();
        SaveGameFile::writeHeader(written, firstText, label);
        // Without a grabbed frame the picture now shown becomes the thumbnail (and is let go after,
        // so that the next save shows its own moment).
        bool grabbedHere = false;
        if (gameApp && gameApp->worldView && !gameApp->worldView->grabbedFrame())
            grabbedHere = gameApp->worldView->grabFrame();
        const GrabbedFrame* frame = gameApp && gameApp->worldView ? gameApp->worldView->grabbedFrame() : nullptr;
        if (frame) {
            std::span<const win::PALETTEENTRY> palette;
            if (gamePalette)
                palette = gamePalette->palette().entries();
            written.thumbnail = makeThumbnail(*frame, palette, thumbnail::Width, thumbnail::Height);
        } else {
            written.thumbnail.clear();
        }
        SaveStream::writeU32(static_cast<std::uint32_t>(written.thumbnail.size()));
        SaveStream::write(written.thumbnail.data(), 1, written.thumbnail.size());
        if (grabbedHere)
            gameApp->worldView->setGrabbedFrame(std::nullopt);

        // The processes file (and with it every loaded map's pool file) is written anew, into its
        // own stream.
        const std::string processes = savegameslots::savegamePath("processes.dat");
        bool processesWritten = false;
        {
            SaveStreamScope own(nullptr);
            processesWritten = writeProcesses(processes.c_str());
        }
        if (!processesWritten)
            SaveStream::error = true;
        SaveGameFile::appendFile(processes, false);
        SaveGameFile::appendFile(savegameslots::savegamePath("diary.txt"), true);
        for (int map = 0; map < savegameslots::MapCount && !SaveStream::error; ++map) {
            const std::string pool = savegameslots::savegamePath(savegameslots::poolName(map));
            if (!win::fileExists(pool.c_str()))
                continue;
            SaveStream::writeI32(map);
            SaveGameFile::appendFile(pool, false);
            savegameslots::runSoundUpdate();
        }
        SaveStream::writeI32(-1);
        ok = !SaveStream::error;
        if (ok) {
            header = written;
            header.label = label ? label : "";
            header.hasLabel = label != nullptr;
        }
    }
    if (std::fclose(file) != 0)
        ok = false;
    // The slot's old file stays whole until the new one replaces it in one step.
    if (!ok || !win::replaceFile(temporary.c_str(), savegameslots::slotPath(slot, "sav").c_str())) {
        streamError = true;
        win::deleteFile(temporary.c_str());
        return savegameslots::saveFailed(slot);
    }
    if (slot > 0)
        writeStartFile(slot);
    return true;
}

bool SaveGameManager::load(int slot)
{
    loadPending = false;
    requestedSlot = -1;
    streamError = false;
    SaveGameHeader read = header;
    std::FILE* file = std::fopen(savegameslots::slotPath(slot, "sav").c_str(), "rb");
    if (!file && savegameslots::isScratch(slot))
        return savegameslots::loadFailed(slot, "it is missing");
    if (!file) {
        // No such slot: a new game, from the default header.
        savegameslots::startNewGame(SaveGameHeader{});
        return true;
    }
    // Everything is checked before the running game is touched: a damaged slot is reported and the
    // game goes on.
    std::vector<SaveGameFile::Member> members;
    std::string why;
    const bool valid = SaveGameFile::readHeader(file, read) == SaveGameFile::HeaderResult::Read &&
                       SaveGameFile::readMembers(file, read.processesOffset, members, why);
    if (!valid || !gameMapTable || !gameMapTable->getMap(read.startMap)) {
        std::fclose(file);
        if (why.empty())
            why = valid ? "its map " + std::to_string(read.startMap) + " does not exist" : "its header is damaged";
        logMessage("%s: %s", savegameslots::slotPath(slot, "sav").c_str(), why.c_str());
        return savegameslots::loadFailed(slot, why);
    }
    const bool staged = savegameslots::stageMembers(file, members);
    std::fclose(file);
    if (!staged)
        return savegameslots::loadFailed(slot, "its members could not be unpacked into savegame");
    if (!savegameslots::keepRunningGame())
        return savegameslots::loadFailed(slot, "the running game could not be kept while it loads");
    if (!savegameslots::moveMembers(savegameslots::StagingFolder, "")) {
        savegameslots::moveMembers(savegameslots::KeptFolder, "");
        win::deleteFile(savegameslots::memberPath(savegameslots::KeptFolder, savegameslots::RunningGame).c_str());
        return savegameslots::loadFailed(slot, "its members could not be moved into savegame");
    }
    const SaveGameHeader previous = header;
    header = read;
    if (worldClock)
        worldClock->clock.set(read.timeOfDay, read.day);
    savegameslots::applyCameraAngles(read);

    bool loaded = false;
    std::string damaged;
    {
        const savegameslots::ScratchLoadQuiet quiet(slot);
        const FatalHandler ending = setFatalHandler(savegameslots::refuseSlot);
        loaded = readProcesses(savegameslots::savegamePath("processes.dat").c_str());
        setFatalHandler(ending);
        if (!loaded) {
            // The slot's members go; the running game comes back as it was when the load began.
            header = previous;
            damaged = "the " + failedBlock + " is damaged";
            savegameslots::restoreKeptGame();
        }
    }
    if (!loaded)
        return savegameslots::loadFailed(slot, damaged);
    savegameslots::deleteMembers(savegameslots::KeptFolder);
    win::deleteFile(savegameslots::memberPath(savegameslots::KeptFolder, savegameslots::RunningGame).c_str());
    if (slot > 0)
        writeStartFile(slot);
    else if (!savegameslots::isScratch(slot))
        savegameslots::deleteStartFile();
    return true;
}
