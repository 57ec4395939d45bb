// Every process class the factory makes, saved and loaded in each of the states its cases bring it
// into: the loaded process writes the record the saved one did, and after the next frames it and
// the items it moves stand where the process that was never saved stands after the same frames.
// A class with an open fault is skipped with it; Q7_ROUNDTRIP_OPEN=1 shows its differences instead.

#include "tests/shell/SaveGameFixture.h"
#include "tests/shell/roundtrip/RoundTripCases.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <utility>

#include "core/Random.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "platform/win/Time.h"
#include "shell/GameTick.h"
#include "tests/support/TestPaths.h"
#include "tools/SkeletonSource.h"

using namespace savetest;
using namespace roundtrip;

namespace {

// The clock every timed part of the game reads: the table moves it on by a frame at each frame and
// puts it back to the saving frame's time when it loads, as a load in place does.
std::uint32_t testClock = 0;
std::uint32_t readTestClock()
{
    return testClock;
}

// The random generators at one state, on both sides of the round trip.
void seedGenerators()
{
    seedRandom(0x5eed);
    seedRandom15(0x5eed);
    Poof::seedRandom(0x5eed);
    weatherSystem.seedRandom(0x5eed);
}

std::string recordOf(Process& process)
{
    std::FILE* file = std::tmpfile();
    if (process.save(file) == 0)
        ADD_FAILURE() << "the record of " << process.getName() << " cannot be written";
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    // A load keeps the name of the class, so a process named by its maker comes back with its
    // class's name: the table does not count the name in the base record as a change.
    const std::size_t name = bytes.find(process.getName());
    if (name != std::string::npos && name + Process::NameSize <= bytes.size())
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(name), Process::NameSize, '\0');
    return bytes;
}

// What one case shows at a moment: the record of each of its processes still running, and where its
// items are.
struct Sight {
    std::map<int, std::pair<int, std::string>> records; // pid: procType, record
    std::vector<std::string> items;
};

struct CaseRun {
    int procType = 0;
    std::string state;
    std::unique_ptr<CaseWorld> world;
    std::vector<int> pids;
    std::vector<std::uint32_t> itemOffsets;
    Sight saved, savedLater, loaded, loadedLater;
    // Each difference with the procType of the process it shows in (0 for an item's).
    std::vector<std::pair<int, std::string>> faults;
};

Sight look(const CaseRun& run)
{
    Sight sight;
    for (int pid : run.pids) {
        Process* p = getProcess(pid);
        if (p && !p->hasFlag(Process::FlagTerminated))
            sight.records[pid] = {p->getProcType(), recordOf(*p)};
    }
    ItemPagePool& pool = gameApp->currentMap->itemStore()->full();
    for (std::uint32_t offset : run.itemOffsets) {
        Item* item = pool.itemAt(offset);
        std::ostringstream text;
        if (!item || !Item::isLive(item)) {
            text << "gone";
        } else {
            const WorldPoint at = item->getWorldPosition();
            text << "type " << item->type() << " at " << at.x << "," << at.y << "," << at.z << " flags 0x" << std::hex
                 << (item->flags() & ((1u << Item::entrySlotShift) - 1));
        }
        sight.items.push_back(text.str());
    }
    return sight;
}

std::string firstDifference(const std::string& a, const std::string& b)
{
    std::size_t at = 0;
    while (at < a.size() && at < b.size() && a[at] == b[at])
        ++at;
    std::string around;
    for (std::size_t i = at >= 8 ? at - 8 : 0; i < at + 12 && i < a.size() && i < b.size(); ++i) {
        char hex[16];
        std::snprintf(hex, sizeof hex, " %02x/%02x", static_cast<unsigned char>(a[i]), static_cast<unsigned char>(b[i]));
        around += hex;
    }
    return around + " lengths " + std::to_string(a.size()) + " and " + std::to_string(b.size()) + ", first difference at byte " +
           std::to_string(at);
}

void compare(CaseRun& run, const Sight& expected, const Sight& actual, const char* when)
{
    for (const auto& [pid, record] : expected.records) {
        const auto found = actual.records.find(pid);
        if (found == actual.records.end()) {
            run.faults.emplace_back(record.first, std::string(when) + ": process " + std::to_string(pid) +
                                                      " (procType " + std::to_string(record.first) + ") is gone");
        } else if (found->second != record) {
            run.faults.emplace_back(record.first, std::string(when) + ": the record of process " +
                                                      std::to_string(pid) + " (procType " +
                                                      std::to_string(record.first) + ") differs: " +
                                                      firstDifference(record.second, found->second.second));
        }
    }
    for (const auto& [pid, record] : actual.records)
        if (!expected.records.contains(pid))
            run.faults.emplace_back(record.first, std::string(when) + ": process " + std::to_string(pid) +
                                                      " (procType " + std::to_string(record.first) +
                                                      ") runs only here");
    for (std::size_t i = 0; i < expected.items.size() && i < actual.items.size(); ++i)
        if (expected.items[i] != actual.items[i])
            run.faults.emplace_back(0, std::string(when) + ": item " + std::to_string(i) + " is " + actual.items[i] +
                                           " instead of " + expected.items[i]);
}

// Each case starts in the world as it stood before the first: the table saves that world once and
// loads it again before every case, so that no case's items, characters or explosions reach
// another's and each sees what it would see alone.
constexpr int StartFrame = 2;
constexpr int CleanSlot = 2;
constexpr int CaseSlot = 1;
// The frames of one case, from the one that starts it.
constexpr int SaveAt = 3;
constexpr int LaterFrames = 6;
constexpr int LoadAt = SaveAt + LaterFrames;
constexpr int EndAt = LoadAt + LaterFrames;
// How far the platform's tick count leaps after the save in the run that is not loaded: a part that
// reads it instead of the table's clock sees the frames after the save take that long there, as a
// busy machine might make them, and goes on otherwise than it does after the load.
constexpr std::uint32_t PlatformLeapMs = 20'000;

class ProcessRoundTrip : public ::testing::TestWithParam<int> {
public:
    static void SetUpTestSuite()
    {
        runtime_ = std::make_unique<testsupport::TempDir>();
        game_ = std::make_unique<testsupport::TempDir>();
        setenv("Q7_TEST_INSTANCE_DIR", runtime_->path().c_str(), 1);
        std::filesystem::create_directories(game_->file("savegame"));
        testsupport::writeStartupData(game_->path());
        ASSERT_TRUE(writeAvatarAppearance(game_->path()));
        testsupport::writeTypesFile(game_->file("static/types.dat"), testsupport::selfBasedTypes(6000));
        // The dragon's clips, so that a case's dragon lands, perches and takes off with them.
        SkeletonSource dragon;
        std::string error;
        ASSERT_TRUE(dragon.parseFile(std::string(SAMPLE_CREATURES_FOLDER) + "/dragon.json", error)) << error;
        ASSERT_TRUE(dragon.writeAnimations(game_->path(), error)) << error;
        const std::string folder = game_->path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        const std::filesystem::path previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(game_->path());
        SaveGameManager::setMessageSink([](const char* text) { std::printf("save message: %s\n", text); });
        SaveGameManager::setFatalHandler([](const char* text) { ADD_FAILURE() << "the load failed: " << text; });
        initProcessTable();
        runTable();
        SaveGameManager::setMessageSink(nullptr);
        SaveGameManager::setFatalHandler(nullptr);
        std::filesystem::current_path(previousFolder);
        killAllProcesses();
        initProcessTable();
    }

    static void TearDownTestSuite()
    {
        game_.reset();
        runtime_.reset();
    }

protected:
    static void runTable()
    {
        testClock = 1'000'000;
        const ClockSources clocks(readTestClock, true);
        std::vector<std::pair<int, const StateCase*>> queue;
        const std::vector<ClassCases> cases = selectedCases();
        for (const ClassCases& c : cases)
            for (const StateCase& state : c.states)
                queue.emplace_back(c.procType, &state);
        if (queue.empty())
            return;
        std::uint32_t cleanClock = 0;
        std::uint32_t savedClock = 0;
        std::size_t next = 0;
        int at = 0;
        // The save and the load come at the tick the frame's processes ran at, as the game serves
        // them within the frame; the next frame runs a frame later.
        auto step = [&](int frame) -> bool {
            if (frame < StartFrame)
                return true;
            if (frame == StartFrame && !saveCleanWorld(cleanClock))
                return false;
            CaseRun* run = runs_.empty() ? nullptr : &runs_.back();
            if (at == SaveAt + 1)
                win::setTickOffset(PlatformLeapMs);
            if (at == 0) {
                if (next == queue.size())
                    return false;
                win::setTickOffset(0);
                testClock = cleanClock;
                if (!SaveGameManager::load(CleanSlot)) {
                    ADD_FAILURE() << "the world before the cases cannot be loaded again";
                    return false;
                }
                seedGenerators();
                if (!startCase(queue[next].first, *queue[next].second))
                    return false;
                ++next;
            } else if (at == SaveAt) {
                claimLateProcesses(*run);
                run->saved = look(*run);
                // Only the processes the save holds: a pid freed before it may be taken again.
                std::erase_if(run->pids, [&](int pid) { return !run->saved.records.contains(pid); });
                savedClock = testClock;
                seedGenerators();
                SaveGameManager::save(CaseSlot, nullptr, "Table");
                seedGenerators();
            } else if (at == LoadAt) {
                run->savedLater = look(*run);
                testClock = savedClock;
                SaveGameManager::load(CaseSlot);
                seedGenerators();
                run->loaded = look(*run);
                compare(*run, run->saved, run->loaded, "just loaded");
            } else if (at == EndAt) {
                run->loadedLater = look(*run);
                compare(*run, run->savedLater, run->loadedLater, "frames later");
                run->world.reset();
                at = 0;
                return true;
            }
            ++at;
            return true;
        };
        testsupport::runGameFrames(
            [&](int frame) {
                const bool goOn = step(frame);
                testClock += 33;
                return goOn;
            },
            StartFrame + static_cast<int>(queue.size()) * (EndAt + 1) + 5);
        win::setTickOffset(0);
    }

    static bool saveCleanWorld(std::uint32_t& cleanClock)
    {
        gameApp->currentMap->itemStore()->savePools(false);
        cleanClock = testClock;
        seedGenerators();
        if (!SaveGameManager::save(CleanSlot, nullptr, "Before the cases")) {
            ADD_FAILURE() << "the world before the cases cannot be saved";
            return false;
        }
        return true;
    }

    // The cases of the classes whose tests run (ctest runs each in a process of its own), without
    // those skipped for an open fault unless their differences are asked for.
    static std::vector<ClassCases> selectedCases()
    {
        std::set<int> types;
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; suite && i < suite->total_test_count(); ++i)
            if (const ::testing::TestInfo* test = suite->GetTestInfo(i); test->should_run() && test->value_param())
                types.insert(std::atoi(test->value_param()));
        std::vector<ClassCases> cases;
        for (const ClassCases& c : allCases())
            if (types.contains(c.procType) && !c.states.empty() &&
                (c.openFault.empty() || std::getenv("Q7_ROUNDTRIP_OPEN")))
                cases.push_back(c);
        return cases;
    }

    // The case at its spot off the avatar, the same for every case, with the processes it started.
    static bool startCase(int procType, const StateCase& state)
    {
        MapItemStore* store = gameApp->currentMap->itemStore();
        Item* avatar = npcData->liveItem(0);
        if (!avatar) {
            ADD_FAILURE() << "the game made no avatar";
            return false;
        }
        const WorldPoint origin = avatar->getWorldPosition();
        const WorldPoint at{origin.x - 1280, origin.y + 400, origin.z};
        std::set<int> before;
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            before.insert(p->getPid());
        CaseRun run;
        run.world = std::make_unique<CaseWorld>(*store, avatar, at);
        state.start(*run.world);
        run.procType = procType;
        run.state = state.state;
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (!before.contains(p->getPid()) && ProcessFactory::maker(p->getProcType()))
                run.pids.push_back(p->getPid());
        for (const ItemHandle& item : run.world->items())
            if (Item* i = item.get(); i && store->full().contains(i))
                run.itemOffsets.push_back(store->full().offsetOf(i));
        runs_.push_back(std::move(run));
        return true;
    }

    // The processes the game made for a case's items and characters after its start: the
    // characters' controllers and activities.
    static void claimLateProcesses(CaseRun& run)
    {
        std::vector<Item*> items;
        for (const ItemHandle& item : run.world->items())
            items.push_back(item.get());
        for (int npc : run.world->npcs())
            items.push_back(npcData->liveItem(npc));
        for (Process* p = firstProcess(-1); p; p = nextProcess()) {
            if (std::ranges::find(run.pids, p->getPid()) != run.pids.end() || !ProcessFactory::maker(p->getProcType()))
                continue;
            bool ours = false;
            if (auto* activity = dynamic_cast<ActivityBase*>(p))
                ours = std::ranges::find(run.world->npcs(), activity->npcIndex()) != run.world->npcs().end();
            else if (auto* master = dynamic_cast<ActivityCoordinator*>(p))
                ours = std::ranges::find(run.world->npcs(), master->npcIndex()) != run.world->npcs().end();
            else if (auto* itemProcess = dynamic_cast<ItemProcess*>(p))
                for (Item* item : items)
                    ours = ours || (item && itemProcess->hasItem(item));
            if (ours)
                run.pids.push_back(p->getPid());
        }
    }

    static inline std::unique_ptr<testsupport::TempDir> runtime_;
    static inline std::unique_ptr<testsupport::TempDir> game_;
    static inline std::vector<CaseRun> runs_;
};

const ClassCases* casesOf(int procType)
{
    static const std::vector<ClassCases> cases = allCases();
    for (const ClassCases& c : cases)
        if (c.procType == procType)
            return &c;
    return nullptr;
}

TEST_P(ProcessRoundTrip, EachStateComesBackAsItWasSavedAndGoesOnAsItWouldHave)
{
    const int type = GetParam();
    const ClassCases* cases = casesOf(type);
    ASSERT_NE(cases, nullptr) << ProcessFactory::className(type) << " (procType " << type
                              << ") has no round-trip case: give it its states or the reason it has none";
    if (cases->states.empty())
        GTEST_SKIP() << cases->notCovered;
    if (!cases->openFault.empty() && !std::getenv("Q7_ROUNDTRIP_OPEN"))
        GTEST_SKIP() << "open fault: " << cases->openFault;
    for (const CaseRun& run : runs_) {
        if (run.procType != type)
            continue;
        SCOPED_TRACE(run.state);
        bool reached = false;
        for (const auto& [pid, record] : run.saved.records)
            reached = reached || record.first == type;
        EXPECT_TRUE(reached) << "no process of the class ran when the game was saved";
        for (const auto& [procType, fault] : run.faults) {
            // A process of another class with an open fault of its own (a character's controllers
            // under an activity) shows it in that class's case.
            const ClassCases* other = procType != type ? casesOf(procType) : nullptr;
            if (!other || other->openFault.empty() || std::getenv("Q7_ROUNDTRIP_OPEN"))
                ADD_FAILURE() << fault;
        }
    }
}

// Every type the factory has a maker for.
std::vector<int> factoryTypes()
{
    std::vector<int> types;
    for (int type = 1; type <= ProcessFactory::HighestType; ++type)
        if (ProcessFactory::maker(type) && type != ProcessFactory::NothingType)
            types.push_back(type);
    return types;
}

INSTANTIATE_TEST_SUITE_P(EveryFactoryClass, ProcessRoundTrip, ::testing::ValuesIn(factoryTypes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = ProcessFactory::className(info.param);
                             std::erase(name, ' ');
                             return name + "_" + std::to_string(info.param);
                         });

} // namespace
