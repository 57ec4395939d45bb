#include "shell/SaveBlocks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "audio/SoundManager.h"
#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "core/detail/LittleEndian.h"
#include "effects/WeatherSystem.h"
#include "magic/MagicManager.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/supports/MovingSupport.h"
#include "npc/ArmourTable.h"
#include "npc/AvatarControl.h"
#include "npc/CombatSystem.h"
#include "npc/HighwayManager.h"
#include "npc/NPCDataManager.h"
#include "scene/CameraController.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "Gumps/GumpDispatcher.h"
#include "shell/GameApp.h"
#include "shell/GameViewGump.h"
#include "shell/OpenWindowsRecord.h"
#include "talk/GlobalFlags.h"
#include "ui/BookPlaces.h"
#include "ui/InterfaceBar.h"
#include "usecode/HintManager.h"
#include "world/GameMap.h"
#include "world/GameMapTable.h"
#include "world/fastarea/FastArea.h"

namespace {

void writeZeros(std::size_t count)
{
    static constexpr std::array<std::uint8_t, 4096> zeros{};
    while (count > 0) {
        const std::size_t part = std::min(count, zeros.size());
        SaveStream::write(zeros.data(), 1, part);
        count -= part;
    }
}

bool skipBytes(std::size_t count)
{
    std::array<std::uint8_t, 4096> scratch;
    while (count > 0) {
        const std::size_t part = std::min(count, scratch.size());
        if (SaveStream::read(scratch.data(), 1, part) != part)
            return false;
        count -= part;
    }
    return true;
}

void saveStoryFlags()
{
    SaveStream::write(GlobalFlags::data(), 1, GlobalFlags::count);
}

// The flags change only when the whole block arrived.
bool loadStoryFlags()
{
    std::array<std::uint8_t, GlobalFlags::count> flags;
    if (SaveStream::read(flags.data(), 1, flags.size()) != flags.size())
        return false;
    std::copy(flags.begin(), flags.end(), GlobalFlags::data());
    return true;
}

// A record written to and read from the save stream's file by its owner, or by a fresh owner
// standing in when the game has none, so that the file keeps its layout. Nothing once the stream
// has failed.
template <typename Owner>
void saveRecord(Owner* owner)
{
    if (!SaveStream::current || SaveStream::error) {
        SaveStream::error = true;
        return;
    }
    const bool ok = owner ? owner->save(SaveStream::current) : Owner().save(SaveStream::current);
    if (!ok)
        SaveStream::error = true;
}

template <typename Owner>
bool loadRecord(Owner* owner)
{
    if (!SaveStream::current || SaveStream::error)
        return false;
    return owner ? owner->load(SaveStream::current) : Owner().load(SaveStream::current);
}

WorldView* gameView()
{
    return gameApp ? gameApp->worldView : nullptr;
}

LightManager* worldLights()
{
    WorldView* view = gameView();
    return view ? view->worldLights() : ::lightManager;
}

// The bar of the game view on top, or null.
InterfaceBar* gameBar()
{
    auto* view = gumpDispatcher ? dynamic_cast<GameViewGump*>(gumpDispatcher->getTopGump()) : nullptr;
    return view ? view->interfaceBar : nullptr;
}

// Global physics writes its record into memory and reads it from a span: the save copies it into
// the stream; the load reads the rest of the file, lets physics take its record and goes on after
// it. Without physics an empty record (version 0, no map, no bodies) stands in.
void savePhysics()
{
    std::vector<std::uint8_t> record;
    if (::globalPhysics) {
        ::globalPhysics->save(record);
        SaveStream::write(record.data(), 1, record.size());
    } else {
        SaveStream::writeI32(0);
        SaveStream::writeI32(-1);
        SaveStream::writeI32(0);
    }
}

bool loadPhysics()
{
    std::FILE* file = SaveStream::current;
    if (!file || SaveStream::error)
        return false;
    const long start = std::ftell(file);
    if (start < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return false;
    const long end = std::ftell(file);
    if (end < start || std::fseek(file, start, SEEK_SET) != 0)
        return false;
    std::vector<std::uint8_t> rest(static_cast<std::size_t>(end - start));
    if (SaveStream::read(rest.data(), 1, rest.size()) != rest.size())
        return false;
    std::size_t offset = 0;
    bool read = false;
    if (::globalPhysics) {
        read = ::globalPhysics->load(rest, offset, [](int number) {
            return ::gameMapTable ? ::gameMapTable->getMap(number) : nullptr;
        });
    } else {
        std::int32_t words[3] = {1, 0, 1};
        for (int i = 0; i < 3 && rest.size() >= 12; ++i)
            words[i] = static_cast<std::int32_t>(detail::loadU32(rest.data() + 4 * i));
        read = words[0] == 0 && words[2] == 0;
        offset = 12;
    }
    return read && std::fseek(file, start + static_cast<long>(offset), SEEK_SET) == 0;
}

void saveWeather()
{
    if (!SaveStream::current || !weatherSystem.save(SaveStream::current))
        SaveStream::error = true;
}

// Saves from before the weather had a record hold nothing here: the physics record follows at
// once (version 0 without physics, else version 1 with a map number and a body marker 0 or 1
// next). Those are passed over; any other version is refused.
bool loadWeather()
{
    std::FILE* file = SaveStream::current;
    if (!file || SaveStream::error)
        return false;
    const long start = std::ftell(file);
    std::uint8_t head[12] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    if (start < 0 || std::fseek(file, start, SEEK_SET) != 0)
        return false;
    if (got < 4)
        return false;
    const std::uint32_t version = detail::loadU32(head);
    if (version == 0)
        return true;
    if (version == 1 && got == sizeof head) {
        const auto map = static_cast<std::int32_t>(detail::loadU32(head + 4));
        const std::uint32_t marker = detail::loadU32(head + 8);
        if (map >= -1 && map <= 255 && marker <= 1)
            return true;
    }
    return weatherSystem.load(file);
}

// What stands at the file's position, which is kept: saves from before the hints had a record hold
// nothing here and go on with the combat record, whose version word may equal the hint record's. A
// hint record has its reserved words 0, its flags 0 or 1, and a combat version next. Neither a hint
// record nor the head of a combat record (version 1 to the combat save version, a count of
// combatants) is a damaged hint block, and so is a hint record running past the end of the file: an
// old save's combat record of that count, with the blocks after it, would be longer.
enum class HintRecord { Ahead, Absent, Damaged };

HintRecord hintRecordAhead(std::FILE* file)
{
    const long start = std::ftell(file);
    std::uint8_t head[8] = {};
    const std::size_t got = std::fread(head, 1, sizeof head, file);
    bool record = false;
    bool cut = got != sizeof head;
    if (!cut && detail::loadU32(head) == HintManager::recordVersion) {
        const std::uint64_t count = detail::loadU32(head + 4);
        std::vector<std::uint8_t> rest;
        const long here = std::ftell(file);
        if (here >= 0 && std::fseek(file, 0, SEEK_END) == 0) {
            const long end = std::ftell(file);
            const std::uint64_t need = count * HintManager::entryBytes + 16 + 4;
            cut = end < here || need > static_cast<std::uint64_t>(end - here);
            if (!cut && std::fseek(file, here, SEEK_SET) == 0) {
                rest.resize(static_cast<std::size_t>(need));
                record = std::fread(rest.data(), 1, rest.size(), file) == rest.size();
            }
        }
        auto zeroFrom = [&](std::size_t at, std::size_t words) {
            for (std::size_t i = 0; i < words; ++i)
                if (detail::loadU32(rest.data() + at + 4 * i) != 0)
                    return false;
            return true;
        };
        for (std::uint64_t n = 0; record && n < count; ++n) {
            const std::size_t entry = static_cast<std::size_t>(n) * HintManager::entryBytes;
            record = detail::loadU32(rest.data() + entry + 8) <= 1 && detail::loadU32(rest.data() + entry + 28) <= 1 &&
                     zeroFrom(entry + 32, 4);
        }
        if (record) {
            const std::size_t tail = static_cast<std::size_t>(count) * HintManager::entryBytes;
            const auto next = static_cast<std::int32_t>(detail::loadU32(rest.data() + tail + 16));
            record = zeroFrom(tail, 4) && next >= 1 && next <= CombatSystem::saveVersion;
        }
    }
    if (std::fseek(file, start, SEEK_SET) != 0)
        return HintRecord::Damaged;
    if (record)
        return HintRecord::Ahead;
    const auto version = static_cast<std::int32_t>(detail::loadU32(head));
    const auto count = static_cast<std::int32_t>(detail::loadU32(head + 4));
    if (cut || version < 1 || version > CombatSystem::saveVersion || count < 0 ||
        count > CombatSystem::combatantCount)
        return HintRecord::Damaged;
    return HintRecord::Absent;
}

bool loadHints()
{
    std::FILE* file = SaveStream::current;
    if (!file || SaveStream::error)
        return false;
    switch (hintRecordAhead(file)) {
    case HintRecord::Absent:
        return true;
    case HintRecord::Damaged:
        logMessage("hint block: neither a hint record nor a combat record follows");
        return false;
    case HintRecord::Ahead:
        break;
    }
    if (::hintManager)
        return ::hintManager->load(file);
    std::uint32_t version = 0, count = 0;
    return SaveStream::readU32(version) && SaveStream::readU32(count) && count == 0 && skipBytes(4 * 4);
}

void saveAvatarUse()
{
    (::avatarControl ? ::avatarControl->record() : AvatarControl::Record{}).write();
}

// Whether the file ends here, for the blocks that older saves end before; false when the stream
// has failed.
bool endsHere(bool& ends)
{
    std::FILE* file = SaveStream::current;
    if (!file || SaveStream::error)
        return false;
    const int next = std::fgetc(file);
    ends = next == EOF;
    return ends || std::ungetc(next, file) != EOF;
}

// Saves from before the avatar's use had a record end before it.
bool loadAvatarUse()
{
    bool ends = false;
    if (!endsHere(ends))
        return false;
    if (ends)
        return true;
    AvatarControl::Record record;
    if (!record.read())
        return false;
    if (::avatarControl)
        ::avatarControl->restore(record);
    return true;
}

// A version word, then the current map's x and y wave phases.
constexpr std::uint32_t WavesVersion = 1;

void saveWaves()
{
    const GameMap* map = gameApp ? gameApp->currentMap : nullptr;
    SaveStream::writeU32(WavesVersion);
    SaveStream::writeF32(map ? map->waveXPhase : 0.0f);
    SaveStream::writeF32(map ? map->waveYPhase : 0.0f);
}

// Saves from before the waves had a record end before it.
bool loadWaves()
{
    bool ends = false;
    if (!endsHere(ends))
        return false;
    if (ends)
        return true;
    std::uint32_t version = 0;
    float x = 0.0f, y = 0.0f;
    if (!SaveStream::readU32(version) || version != WavesVersion || !SaveStream::readF32(x) ||
        !SaveStream::readF32(y) || !std::isfinite(x) || !std::isfinite(y))
        return false;
    if (GameMap* map = gameApp ? gameApp->currentMap : nullptr) {
        map->waveXPhase = x;
        map->waveYPhase = y;
    }
    return true;
}

void saveWindows()
{
    OpenWindowsRecord::capture().write();
}

// Saves from before the open windows had a record end before it.
bool loadWindows()
{
    bool ends = false;
    if (!endsHere(ends))
        return false;
    if (ends)
        return true;
    OpenWindowsRecord record;
    if (!record.read())
        return false;
    record.reopen();
    return true;
}

void saveNothing() {}
bool loadNothing() { return true; }

constexpr SaveBlocks::Block empty{saveNothing, loadNothing};

SaveBlocks blocks = SaveBlocks::game();

} // namespace

SaveBlocks SaveBlocks::game()
{
    SaveBlocks game{};
    game.storyFlags = {saveStoryFlags, loadStoryFlags};
    game.npcTable = {
        [] {
            if (::npcData)
                ::npcData->saveTable();
            else
                writeZeros(std::size_t(NPCDataManager::npcCount) * NPCDataManager::recordSize);
        },
        [] {
            if (::npcData)
                return ::npcData->loadTable();
            return skipBytes(std::size_t(NPCDataManager::npcCount) * NPCDataManager::recordSize);
        },
    };
    game.armour = {saveWornArmour, loadWornArmour};
    game.worldView = {[] { saveRecord(gameView()); }, [] { return loadRecord(gameView()); }};
    game.camera = {
        [] {
            if (::gameApp && ::gameApp->camera && !::gameApp->camera->save(SaveStream::current))
                SaveStream::error = true;
        },
        [] { return !::gameApp || !::gameApp->camera || ::gameApp->camera->load(SaveStream::current); },
    };
    game.fastArea = {
        [] {
            if (::fastArea)
                ::fastArea->save();
            else
                FastArea::saveEmpty();
        },
        [] { return ::fastArea ? ::fastArea->restore() : FastArea::skipBlock(); },
    };
    // Without a manager a block of unused records stands in.
    game.npcData = {
        [] {
            if (::npcData) {
                if (!::npcData->saveBlock())
                    SaveStream::error = true;
                return;
            }
            SaveStream::writeU32(NPCDataManager::blockVersion);
            writeZeros(NPCDataManager::blockSize - 4);
        },
        [] {
            if (::npcData)
                return ::npcData->loadBlock();
            std::uint32_t version = 0;
            return SaveStream::readU32(version) && version == NPCDataManager::blockVersion &&
                   skipBytes(NPCDataManager::blockSize - 4);
        },
    };
    // Without a game view a new game's bar stands in.
    game.interfaceBar = {
        [] {
            if (InterfaceBar* bar = gameBar())
                bar->save();
            else
                InterfaceBar().save();
        },
        [] {
            if (InterfaceBar* bar = gameBar())
                return bar->load();
            return InterfaceBar().load();
        },
    };
    // The world's lights, also while a still scene (a book) has its own manager current. Without a
    // game light manager a stand-in writes and reads an empty one (and becomes current only while
    // it lives).
    game.lights = {[] { saveRecord(worldLights()); }, [] { return loadRecord(worldLights()); }};
    game.weather = {saveWeather, loadWeather};
    // Without a manager an empty list stands in.
    game.magic = {
        [] {
            if (::magicManager) {
                if (!::magicManager->save(SaveStream::current))
                    SaveStream::error = true;
                return;
            }
            SaveStream::writeU32(MagicManager::recordVersion);
            SaveStream::writeU32(0);
        },
        [] {
            if (::magicManager)
                return ::magicManager->load(SaveStream::current);
            std::uint32_t version = 0, count = 0;
            return SaveStream::readU32(version) && SaveStream::readU32(count) &&
                   count <= MagicManager::maxRecordEntries && skipBytes(count * 4);
        },
    };
    game.physics = {savePhysics, loadPhysics};
    game.movingSupports = {[] { MovingSupport::saveAll(); }, [] { return MovingSupport::loadAll(); }};
    // Without a highway manager an empty block (no walkers) stands in.
    game.highways = {
        [] {
            if (::highwayManager) {
                if (!::highwayManager->save(SaveStream::current))
                    SaveStream::error = true;
                return;
            }
            SaveStream::writeU32(HighwayManager::blockVersion);
            writeZeros(6 * 4);
        },
        [] {
            if (::highwayManager)
                return ::highwayManager->load(SaveStream::current);
            std::uint32_t version = 0, count = 0;
            return SaveStream::readU32(version) && version == HighwayManager::blockVersion
                && SaveStream::readU32(count) && count == 0 && skipBytes(5 * 4);
        },
    };
    // Without a hint manager an empty list stands in.
    game.hints = {
        [] {
            if (::hintManager) {
                if (!::hintManager->save(SaveStream::current))
                    SaveStream::error = true;
                return;
            }
            SaveStream::writeU32(HintManager::recordVersion);
            SaveStream::writeU32(0);
            writeZeros(4 * 4);
        },
        loadHints,
    };
    // Without a combat system an empty block (no combatants, no music) stands in.
    game.combat = {
        [] {
            if (::combatSystem) {
                if (!::combatSystem->save(SaveStream::current))
                    SaveStream::error = true;
                return;
            }
            SaveStream::writeI32(CombatSystem::saveVersion);
            writeZeros(4 * 4);
        },
        [] {
            if (::combatSystem)
                return ::combatSystem->load(SaveStream::current);
            std::int32_t version = 0, count = -1;
            return SaveStream::readI32(version) && version == CombatSystem::saveVersion && SaveStream::readI32(count) &&
                   count == 0 && skipBytes(3 * 4);
        },
    };
    game.journalNotes = {[] { bookPlaces.save(); }, [] { return bookPlaces.load(); }};
    game.sound = {
        [] {
            if (::soundManager) {
                if (!::soundManager->save(SaveStream::current))
                    SaveStream::error = true;
            } else {
                // An empty music list.
                SaveStream::writeU32(2);
                SaveStream::writeU32(0);
            }
        },
        [] {
            if (::soundManager) {
                if (::soundManager->load(SaveStream::current) != 1)
                    return false;
                // The loaded NPCs' sounds are bound again to this manager.
                ::soundManager->rebuildNpcAssociations();
                return true;
            }
            std::uint32_t version = 0, count = 0;
            if (!SaveStream::readU32(version) || version != 2 || !SaveStream::readU32(count)
                || count > std::uint32_t(SoundManager::MaxSavedMusicNodes))
                return false;
            return skipBytes(count * SoundManager::MusicNodeRecordSize);
        },
    };
    game.avatarUse = {saveAvatarUse, loadAvatarUse};
    game.waves = {saveWaves, loadWaves};
    game.windows = {saveWindows, loadWindows};
    return game;
}

const SaveBlocks& saveBlocks()
{
    return blocks;
}

SaveBlocks setSaveBlocks(const SaveBlocks& replacement)
{
    return std::exchange(blocks, replacement);
}
