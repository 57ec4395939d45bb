// A slot saved by the game on the sample world, its processes file damaged block by block (cut
// inside the block, every word 0x7fffffff, every word 0) and here and there in the process list (16
// bytes zeroed or 0xff), and loaded in the running game: each load either reads the slot or refuses
// it naming the slot and the damaged block, and a refused one leaves the running game playing on.
// The dev build runs it under AddressSanitizer and UBSan.

#include "core/SaveStream.h"
#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/SaveBlocks.h"
#include "shell/SaveGameFile.h"
#include "shell/SaveGameManager.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TestPaths.h"
#include "tests/tools/SampleGame.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/MapItemStore.h"
#include "world/fastarea/FastArea.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace {

// The table's blocks in the order the processes file holds them.
constexpr std::array<std::pair<SaveBlocks::Block SaveBlocks::*, const char*>, 20> tableBlocks = {{
    {&SaveBlocks::storyFlags, "story flags"},
    {&SaveBlocks::npcTable, "NPC table"},
    {&SaveBlocks::armour, "armour"},
    {&SaveBlocks::worldView, "world view"},
    {&SaveBlocks::camera, "camera"},
    {&SaveBlocks::fastArea, "fast area"},
    {&SaveBlocks::npcData, "NPC data"},
    {&SaveBlocks::interfaceBar, "interface bar"},
    {&SaveBlocks::lights, "lights"},
    {&SaveBlocks::weather, "weather"},
    {&SaveBlocks::magic, "magic"},
    {&SaveBlocks::physics, "physics"},
    {&SaveBlocks::movingSupports, "moving supports"},
    {&SaveBlocks::highways, "highways"},
    {&SaveBlocks::hints, "hints"},
    {&SaveBlocks::combat, "combat"},
    {&SaveBlocks::journalNotes, "journal notes"},
    {&SaveBlocks::sound, "sound"},
    {&SaveBlocks::avatarUse, "avatar use"},
    {&SaveBlocks::waves, "waves"},
}};

// Where each table block starts and ends in the processes file, taken while the game saves.
std::array<std::pair<long, long>, tableBlocks.size()> blockSpans;
SaveBlocks gameBlocks;

template <std::size_t I> void recordedSave()
{
    blockSpans[I].first = std::ftell(SaveStream::current);
    (gameBlocks.*tableBlocks[I].first).save();
    blockSpans[I].second = std::ftell(SaveStream::current);
}

// The game's blocks, each save recording where it wrote.
template <std::size_t... I> SaveBlocks recordingBlocks(std::index_sequence<I...>)
{
    SaveBlocks blocks = gameBlocks;
    (((blocks.*tableBlocks[I].first).save = recordedSave<I>), ...);
    return blocks;
}

std::uint32_t u32At(const std::string& bytes, std::size_t at)
{
    std::uint32_t value = 0;
    std::memcpy(&value, bytes.data() + at, 4);
    return value;
}

std::vector<std::string>& messages()
{
    static std::vector<std::string> list;
    return list;
}

struct Span {
    std::string name;
    std::size_t start, end;
};

struct Damage {
    std::string what;
    std::string processes;
    // The message's text after the slot's name when the load must be refused; empty when either
    // outcome is sound.
    std::string refusal;
};

// The span's words all set to word.
std::string filled(const std::string& good, const Span& span, const char* word)
{
    std::string bytes = good;
    for (std::size_t at = span.start; at + 4 <= span.end; at += 4)
        std::memcpy(bytes.data() + at, word, 4);
    return bytes;
}

// The damaged processes files: every block and the parts between them, each cut inside, filled
// with 0x7fffffff and filled with zeros; and 16 bytes overwritten here and there in the process list.
std::vector<Damage> damagedFiles(const std::string& good, const std::vector<Span>& spans)
{
    std::vector<Damage> files;
    for (const Span& span : spans) {
        const bool hints = span.name == "hints";
        files.push_back({span.name + " cut", good.substr(0, span.start + (span.end - span.start) / 2),
                         hints ? "the hint block is damaged" : "the "});
        std::string refusal;
        if (span.name == "NPC table" || hints)
            refusal = hints ? "the hint block is damaged" : "the NPC table is damaged";
        else if (span.name == "process list")
            refusal = "the process list (no constructor for procType=2147483647) is damaged";
        files.push_back({span.name + " 0x7fffffff", filled(good, span, "\xff\xff\xff\x7f"), refusal});
        // A zeroed table puts the player character on map 0, the NPC item store, at 0, 0.
        refusal = span.name == "NPC table" ? "the NPC table is damaged" : hints ? "the hint block is damaged" : "";
        files.push_back({span.name + " zeroed", filled(good, span, "\0\0\0\0"), refusal});
    }
    // 16 bytes zeroed, and 16 bytes of 0xff, at eight places spread over the process list, whose
    // records differ from class to class.
    for (const Span& span : spans) {
        if (span.name != "process list")
            continue;
        for (std::size_t part = 0; part < 8; ++part) {
            const std::size_t at = span.start + (span.end - span.start - 16) * part / 8;
            for (const char fill : {'\0', '\xff'}) {
                std::string bytes = good;
                bytes.replace(at, 16, std::string(16, fill));
                const std::string what = fill ? " 16 bytes 0xff" : " 16 bytes zeroed";
                files.push_back({"process list +" + std::to_string(at - span.start) + what, bytes, ""});
            }
        }
    }
    return files;
}

// The slot with its processes member replaced.
std::string withProcesses(const std::string& slot, std::size_t processesAt, const std::string& processes)
{
    const std::size_t oldLength = u32At(slot, processesAt);
    const auto length = static_cast<std::uint32_t>(processes.size());
    std::string size(4, '\0');
    std::memcpy(size.data(), &length, 4);
    return slot.substr(0, processesAt) + size + processes + slot.substr(processesAt + 4 + oldLength);
}

// What a refused load must leave as it was.
struct Running {
    int map = -1;
    int x = 0, y = 0, z = 0;
    bool operator==(const Running&) const = default;
};

Running running()
{
    Running r;
    r.map = gameApp && gameApp->currentMap ? gameApp->currentMap->number : -1;
    if (Item* avatar = npcData ? npcData->liveItem(0) : nullptr; avatar && currentItemStore) {
        r.x = currentItemStore->worldX(avatar);
        r.y = currentItemStore->worldY(avatar);
        r.z = avatar->z();
    }
    return r;
}

using DamagedSlotGame = SampleGame;

TEST_F(DamagedSlotGame, EveryDamagedBlockIsReadOrRefusedAndARefusalKeepsTheRunningGame)
{
    const SaveGameManager::MessageSink shown =
        SaveGameManager::setMessageSink([](const char* text) { messages().push_back(text); });
    messages().clear();
    gameBlocks = saveBlocks();
    std::string slot;
    std::size_t processesAt = 0;
    std::vector<Damage> files;
    std::size_t next = 0;
    Running before;
    enum { Settle, Load, Check, Back } step = Settle;
    int settled = 0;
    std::vector<std::string> faults;
    std::string outcomes;
    testsupport::runGameFrames(
        [&](int) {
            switch (step) {
            case Settle: {
                if (!npcData || !npcData->liveItem(0) || ++settled < 30)
                    return true;
                const SaveBlocks game = setSaveBlocks(recordingBlocks(std::make_index_sequence<tableBlocks.size()>()));
                SaveGameManager::save(1, nullptr, "Good");
                setSaveBlocks(game);
                slot = testsupport::readWholeFile(game_.file("savegame/q7game1.sav"));
                SaveGameHeader header;
                std::FILE* file = std::fopen(game_.file("savegame/q7game1.sav").c_str(), "rb");
                const bool read = file && SaveGameFile::readHeader(file, header) == SaveGameFile::HeaderResult::Read;
                if (file)
                    std::fclose(file);
                if (!read || !messages().empty()) {
                    faults.push_back("the good slot was not saved");
                    return false;
                }
                processesAt = static_cast<std::size_t>(header.processesOffset);
                const std::string processes = slot.substr(processesAt + 4, u32At(slot, processesAt));
                std::vector<Span> spans;
                const auto at = [&](std::size_t i, bool end) {
                    return static_cast<std::size_t>(end ? blockSpans[i].second : blockSpans[i].first);
                };
                for (std::size_t i = 0; i < tableBlocks.size(); ++i)
                    spans.push_back({tableBlocks[i].second, at(i, false), at(i, true)});
                // The parts the manager writes itself, between the table's blocks.
                spans.push_back({"avatar position", at(1, true), at(2, false)});
                spans.push_back({"clocks and handle table", at(2, true), at(3, false)});
                spans.push_back({"process list", at(4, true), at(5, false)});
                files = damagedFiles(processes, spans);
                step = Load;
                return true;
            }
            case Load:
                if (next == files.size())
                    return false;
                testsupport::writeWholeFile(game_.file("savegame/q7game2.sav"),
                                            withProcesses(slot, processesAt, files[next].processes));
                messages().clear();
                before = running();
                SaveGameManager::requestLoad(2);
                step = Check;
                return true;
            case Check: {
                const Damage& d = files[next];
                const bool refused = !messages().empty();
                outcomes += d.what + (refused ? ": " + messages().back() : ": read") + "\n";
                if (refused) {
                    const std::string prefix = "Error reading save game q7game2.sav: ";
                    if (!messages().back().starts_with(prefix + d.refusal))
                        faults.push_back(d.what + ": " + messages().back());
                    if (running() != before)
                        faults.push_back(d.what + ": the running game did not come back");
                } else if (!d.refusal.empty()) {
                    faults.push_back(d.what + ": read, not refused");
                }
                ++next;
                // A slot that was read goes; the good one comes back for the next case.
                if (!refused)
                    SaveGameManager::requestLoad(1);
                step = Back;
                return true;
            }
            case Back:
                if (!messages().empty() && !messages().back().starts_with("Error reading save game q7game2.sav"))
                    faults.push_back(files[next - 1].what + ": the good slot did not load back: " + messages().back());
                step = Load;
                return true;
            }
            return false;
        },
        200000);
    SaveGameManager::setMessageSink(shown);
    ASSERT_FALSE(files.empty()) << (faults.empty() ? "the game did not settle" : faults.front());
    EXPECT_EQ(next, files.size()) << outcomes;
    std::string listed;
    for (const std::string& fault : faults)
        listed += fault + "\n";
    EXPECT_TRUE(faults.empty()) << listed << "outcomes:\n" << outcomes;
}


// The save fuzzer's seeds: slots the game saved (from the journal, and make-start-slot's on the
// dragon's ridge, with three maps' pools) load in the running game and take it to their map; the
// damaged ones are refused naming what is wrong, and the running game plays on. A seed the game no
// longer loads is a saved game of an earlier version it cannot read.
TEST_F(DamagedSlotGame, TheSaveFuzzersSeedSlotsLoadAndItsDamagedSeedsAreRefused)
{
    const std::filesystem::path corpus = std::filesystem::path(SOURCE_ROOT) / "tests/fuzz/corpus/savegame";
    // Each seed with the reason of its refusal; empty for a slot that loads.
    const std::vector<std::pair<std::string, std::string>> seeds = {
        {"slot-made-on-the-ridge", ""},
        {"slot-saved-from-the-journal", ""},
        {"cut", "its header is damaged"},
        {"maps-out-of-order", "the save game names map 0 out of order"},
        {"no-end", "the save game has no end mark"},
        {"wrong-tag", "its header is damaged"},
    };
    std::vector<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(corpus))
        listed.push_back(entry.path().filename().string());
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> named;
    for (const auto& seed : seeds)
        named.push_back(seed.first);
    std::sort(named.begin(), named.end());
    ASSERT_EQ(listed, named) << "every seed has its outcome here";

    const SaveGameManager::MessageSink shown =
        SaveGameManager::setMessageSink([](const char* text) { messages().push_back(text); });
    std::size_t next = 0;
    std::string bytes;
    Running before;
    int startMap = -1;
    bool asked = false;
    std::vector<std::string> faults;
    testsupport::runGameFrames(
        [&](int) {
            if (!npcData || !npcData->liveItem(0))
                return true;
            if (asked) {
                asked = false;
                const auto& [name, reason] = seeds[next++];
                if (reason.empty()) {
                    if (!messages().empty())
                        faults.push_back(name + ": " + messages().back());
                    else if (running().map != startMap)
                        faults.push_back(name + ": the game went on on map " + std::to_string(running().map) +
                                         ", not the slot's map " + std::to_string(startMap));
                } else if (messages().empty() || messages().back() != "Error reading save game q7game2.sav: " + reason) {
                    faults.push_back(name + ": " + (messages().empty() ? "loaded" : messages().back()));
                } else if (running() != before) {
                    faults.push_back(name + ": the running game did not come back");
                }
            }
            if (next == seeds.size())
                return false;
            bytes = testsupport::readWholeFile((corpus / seeds[next].first).string());
            testsupport::writeWholeFile(game_.file("savegame/q7game2.sav"), bytes);
            SaveGameHeader header;
            std::FILE* file = std::fopen(game_.file("savegame/q7game2.sav").c_str(), "rb");
            startMap = file && SaveGameFile::readHeader(file, header) == SaveGameFile::HeaderResult::Read
                           ? header.startMap
                           : -1;
            if (file)
                std::fclose(file);
            messages().clear();
            before = running();
            SaveGameManager::requestLoad(2);
            asked = true;
            return true;
        },
        20000);
    SaveGameManager::setMessageSink(shown);
    EXPECT_EQ(next, seeds.size());
    std::string listedFaults;
    for (const std::string& fault : faults)
        listedFaults += fault + "\n";
    EXPECT_TRUE(faults.empty()) << listedFaults;
}

} // namespace
