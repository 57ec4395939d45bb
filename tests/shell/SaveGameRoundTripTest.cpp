// A game saved, loaded and saved again: the second save holds what the first did.

#include "creatures/HumanoidMoveCon.h"
#include "tests/shell/SaveGameFixture.h"

#include <algorithm>
#include <map>
#include <optional>
#include <utility>

#include "core/SaveStream.h"
#include "core/Vector3.h"
#include "motion/collision/CollisionObject.h"
#include "effects/Poof.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "motion/supports/PathPlatform.h"
#include "motion/cameras/PoisonCamCon.h"
#include "motion/movement/QOMovementCon.h"
#include "shell/GameTick.h"
#include "usecode/ItemMover.h"
#include "usecode/NewItemMover.h"

using namespace savetest;

namespace {

// Milliseconds of the clocks the records measure times against: the test moves them on by a frame
// at each frame, so that they stand still while a frame saves and loads.
std::uint32_t testClock = 0;
std::uint32_t readTestClock()
{
    return testClock;
}

// Where the fast area's block lay in each processes file written, in the order they were written.
std::vector<std::pair<long, long>> fastAreaBlocks;

void saveFastAreaBlock()
{
    const long begin = std::ftell(SaveStream::current);
    SaveBlocks::game().fastArea.save();
    fastAreaBlocks.emplace_back(begin, std::ftell(SaveStream::current));
}

// The fast area's cell records (21 bytes each, after the version word) in one order: a load links
// the cells in the reverse of the order they were saved in.
std::string withSortedCells(std::string processes, std::pair<long, long> block)
{
    constexpr std::size_t Record = 21;
    const auto first = static_cast<std::size_t>(block.first) + 4;
    const auto count = (static_cast<std::size_t>(block.second) - 1 - first) / Record;
    std::vector<std::string> cells;
    for (std::size_t i = 0; i < count; ++i)
        cells.push_back(processes.substr(first + i * Record, Record));
    std::sort(cells.begin(), cells.end());
    for (std::size_t i = 0; i < count; ++i)
        processes.replace(first + i * Record, Record, cells[i]);
    return processes;
}

// A slot file read back: its header and its members by name.
struct Slot {
    SaveGameHeader header;
    std::map<std::string, std::string> members;
};

Slot readSlot(const std::string& path)
{
    Slot slot;
    const std::string bytes = testsupport::readWholeFile(path);
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        ADD_FAILURE() << path << " is missing";
        return slot;
    }
    std::vector<SaveGameFile::Member> members;
    std::string why;
    EXPECT_EQ(SaveGameFile::readHeader(file, slot.header), SaveGameFile::HeaderResult::Read) << path;
    EXPECT_TRUE(SaveGameFile::readMembers(file, slot.header.processesOffset, members, why)) << path << ": " << why;
    std::fclose(file);
    for (const SaveGameFile::Member& member : members) {
        const std::string name = member.map == SaveGameFile::Member::Processes ? "processes.dat"
                                 : member.map == SaveGameFile::Member::Diary    ? "diary.txt"
                                                                                : "nonfixed." + std::to_string(member.map);
        slot.members[name] = bytes.substr(static_cast<std::size_t>(member.offset), member.length);
    }
    return slot;
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    return "lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(at);
}

// While it lives: the test's clock from 1,000,000 ms as the clocks' source, and the game's save blocks
// with the fast area's noting where its block lies.
class WholeSaveSetting {
public:
    WholeSaveSetting()
    {
        testClock = 1'000'000;
        clocks_.emplace(readTestClock, false);
        SaveBlocks blocks = SaveBlocks::game();
        blocks.fastArea.save = saveFastAreaBlock;
        previous_ = setSaveBlocks(blocks);
        fastAreaBlocks.clear();
    }
    ~WholeSaveSetting()
    {
        setSaveBlocks(previous_);
        clocks_.reset();
    }
    WholeSaveSetting(const WholeSaveSetting&) = delete;
    WholeSaveSetting& operator=(const WholeSaveSetting&) = delete;

private:
    std::optional<ClockSources> clocks_;
    SaveBlocks previous_;
};

TEST_F(SaveGameTest, ASaveOfALoadedGameHoldsWhatTheSaveItWasLoadedFromHeld)
{
    ASSERT_TRUE(writeAvatarAppearance(game_.path()));
    std::optional<WholeSaveSetting> setting(std::in_place);

    std::map<int, int> before;
    std::map<int, int> after;
    auto countTypes = [](std::map<int, int>& into) {
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            ++into[p->getProcType()];
    };
    runGame([&](int frame) {
        testClock += 33;
        MapItemStore* store = gameApp->currentMap->itemStore();
        switch (frame) {
        case 1: {
            store->savePools(false);
            // The avatar the game made, with its movement and animation controllers. Every other
            // item lies in a fast-area cell of its own: entries are numbered in the order items
            // enter a cell, which a load does not keep.
            if (!npcData->liveItem(0)) {
                ADD_FAILURE() << "the game made no avatar";
                return false;
            }
            auto place = [&](std::int32_t x, std::uint32_t flags) {
                store->createItem(700, 0, x, 10300, 0, flags);
                return store->placeItem(x, 10300, 1942, nullptr);
            };
            Item* moved = place(4300, 0);
            new ItemMover(0x10, moved, place(5300, 0));
            startItemMover(place(6300, 0), WorldPoint(6350, 10350, 1950), 0.01f, 0);
            NewFloatingLanthorn::start(place(7300, PathPlatform::flagBuildAtStart));
            new PoisonCamCon;
            new UnderwaterCamCon;
            // The overlays keep the time to their next frame while paused.
            for (int i = 0; i < WorldView::OverlayCount; ++i)
                gameApp->worldView->overlay(i).pause();
            return true;
        }
        case 2:
            // The light manager's countdown to its next pass, which a load starts again at 1.
            ::lightManager->currentSkip = 1;
            countTypes(before);
            SaveGameManager::save(1, nullptr, "First");
            SaveGameManager::load(1);
            countTypes(after);
            SaveGameManager::save(2, nullptr, "Second");
            return false;
        default:
            return false;
        }
    });
    setting.reset();
    EXPECT_TRUE(messages().empty()) << messages().front();
    EXPECT_TRUE(fatals().empty());
    // One process of every type the game makes and saves, and no more of any after the load.
    for (int type : {ItemMover::type, NewItemMover::type, NewFloatingLanthorn::ProcType, HumanoidMoveCon::ProcType,
                     QOAnimCon::ProcType, Poof::ProcType, PoisonCamCon::ProcType, UnderwaterCamCon::ProcType})
        EXPECT_EQ(before[type], 1) << "procType " << type;
    EXPECT_EQ(after, before);

    const Slot first = readSlot(game_.file("savegame/q7game1.sav"));
    const Slot second = readSlot(game_.file("savegame/q7game2.sav"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(second.header.avatarPosition[i], first.header.avatarPosition[i]) << "position " << i;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(second.header.orientation[i], first.header.orientation[i]) << "orientation " << i;
    EXPECT_EQ(second.header.yaw, first.header.yaw);
    EXPECT_EQ(second.header.pitch, first.header.pitch);
    EXPECT_EQ(second.header.startMap, first.header.startMap);
    EXPECT_EQ(second.header.timeOfDay, first.header.timeOfDay);
    EXPECT_EQ(second.header.day, first.header.day);
    ASSERT_TRUE(first.members.contains("processes.dat"));
    ASSERT_GE(fastAreaBlocks.size(), 2u);
    for (const auto& [name, bytes] : first.members) {
        const auto other = second.members.find(name);
        ASSERT_NE(other, second.members.end()) << name << " is missing from the second save";
        std::string a = bytes;
        std::string b = other->second;
        if (name == "processes.dat") {
            a = withSortedCells(a, fastAreaBlocks.front());
            b = withSortedCells(b, fastAreaBlocks.back());
        }
        EXPECT_TRUE(a == b) << name << ": " << firstDifference(a, b);
    }
    EXPECT_EQ(second.members.size(), first.members.size());
}

// A sweep of the avatar's body that meets a solid item leaves the item as the query's result, which
// is read only right after the query and kept by no record: the game saved then holds in its item
// handle table what a save of the game loaded from it holds, which builds the bodies afresh.
TEST_F(SaveGameTest, TheItemABodysLastSweepMetIsHeldInNoSavedHandleCount)
{
    ASSERT_TRUE(writeAvatarAppearance(game_.path()));
    std::optional<WholeSaveSetting> setting(std::in_place);
    Item* blocker = nullptr;
    runGame([&](int frame) {
        testClock += 33;
        MapItemStore* store = gameApp->currentMap->itemStore();
        Item* avatar = npcData->liveItem(0);
        if (!avatar) {
            ADD_FAILURE() << "the game made no avatar";
            return false;
        }
        if (frame == 1) {
            store->savePools(false);
            // A solid item 600 units south of the avatar.
            const WorldPoint at = avatar->getWorldPosition();
            store->createItem(700, 0, at.x, at.y - 600, 0, Item::flagSolid);
            blocker = store->placeItem(at.x, at.y - 600, at.z, nullptr);
            return true;
        }
        CollisionObject* body = CollisionObject::ofShownItem(avatar);
        if (!body || !Item::isLive(blocker)) {
            ADD_FAILURE() << "the avatar has no body in the world, or the item in its way is gone";
            return false;
        }
        Vector3 stop;
        const Vector3 lift(0.0f, 0.0f, 5.0f);
        EXPECT_LT(body->sweep(stop, Vector3::fromPosition(avatar->getWorldPosition()) + lift,
                              Vector3::fromPosition(blocker->getWorldPosition()) + lift, 0.0f, 0),
                  1.0f);
        EXPECT_EQ(body->hitItem.get(), blocker);
        SaveGameManager::save(1, nullptr, "First");
        SaveGameManager::load(1);
        SaveGameManager::save(2, nullptr, "Second");
        return false;
    });
    setting.reset();
    EXPECT_TRUE(fatals().empty());
    const Slot first = readSlot(game_.file("savegame/q7game1.sav"));
    const Slot second = readSlot(game_.file("savegame/q7game2.sav"));
    ASSERT_TRUE(first.members.contains("processes.dat") && second.members.contains("processes.dat"));
    ASSERT_GE(fastAreaBlocks.size(), 2u);
    const std::string a = withSortedCells(first.members.at("processes.dat"), fastAreaBlocks.front());
    const std::string b = withSortedCells(second.members.at("processes.dat"), fastAreaBlocks.back());
    EXPECT_TRUE(a == b) << firstDifference(a, b);
}

} // namespace

namespace {

// The lights block's record of the game as it stands.
std::string savedLights()
{
    std::FILE* file = std::tmpfile();
    SaveStream::current = file;
    SaveStream::error = false;
    SaveBlocks::game().lights.save();
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    SaveStream::current = nullptr;
    return bytes;
}

// While a book's still scene is up its own manager (the book lamp) is current: a save then holds
// the world's lights all the same, and a load restores them to the world, not to the book.
TEST_F(SaveGameTest, TheWorldsLightsAreSavedAndLoadedWhileAStillSceneIsUp)
{
    std::string outside;
    std::string inside;
    bool loaded = false;
    std::int32_t worldAmbient = 0;
    std::int32_t stillAmbient = 0;
    runGame([&](int frame) {
        if (frame != 1)
            return false;
        LightManager* world = ::lightManager;
        WorldView* view = gameApp->worldView;
        if (!world || !view) {
            ADD_FAILURE() << "the game made no light manager or view";
            return false;
        }
        world->ambientColour[0] = 11;
        outside = savedLights();
        const std::int32_t skip = world->currentSkip;
        view->enterStillScene();
        // Entering draws the world a last time, which counts down to the manager's next pass.
        world->currentSkip = skip;
        inside = savedLights();
        world->ambientColour[0] = 99;
        std::FILE* file = std::tmpfile();
        std::fwrite(inside.data(), 1, inside.size(), file);
        std::rewind(file);
        SaveStream::current = file;
        loaded = SaveBlocks::game().lights.load();
        SaveStream::current = nullptr;
        std::fclose(file);
        stillAmbient = ::lightManager->ambientColour[0];
        view->leaveStillScene();
        worldAmbient = world->ambientColour[0];
        return false;
    });
    EXPECT_FALSE(outside.empty());
    EXPECT_TRUE(inside == outside) << firstDifference(inside, outside);
    EXPECT_TRUE(loaded);
    EXPECT_EQ(worldAmbient, 11);
    EXPECT_EQ(stillAmbient, 74);
}

} // namespace
