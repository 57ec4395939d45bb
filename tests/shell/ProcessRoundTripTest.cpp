// Every process class the factory makes and every combatant class, saved and loaded in each of the
// states its cases bring it into: the loaded processes and combatants write the records the saved
// ones did, and after the next frames they and the items and characters they move stand where those
// that were never saved stand after the same frames. A class or a state with an open fault is
// skipped with it; Q7_ROUNDTRIP_OPEN=1 shows its differences instead.

#include "tests/shell/SaveGameFixture.h"
#include "tests/shell/roundtrip/RoundTripCases.h"

#include <cstdio>
#include <cstdlib>
#include <algorithm>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <utility>

#include "core/Random.h"
#include "effects/Poof.h"
#include "effects/WeatherSystem.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "npc/ActivityBase.h"
#include "npc/ActivityCoordinator.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/CombatantFactory.h"
#include "npc/CreatureMakers.h"
#include "platform/win/Time.h"
#include "shell/GameTick.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TestPaths.h"
#include "tools/AppearanceWriter.h"
#include "tools/SkeletonSource.h"

using namespace savetest;
using namespace roundtrip;

namespace {

// The clock every timed part of the game reads: the table moves it on by a frame at each frame and
// puts it back to the saving frame's time when it loads, as a load in place does.
// The appearances and node names of the world: the cube every item and body wears (entry 0), with
// the head and torso nodes the spells hang their models on, registered under the sample world's
// numbers, and those models (Ethereal Sight's glow, Acid Rain's), without which the two spells end
// at their first frame.
bool writeRoundTripAppearances(const std::string& gameFolder)
{
    constexpr std::pair<int, const char*> HangingNodes[] = {{1, "HEAD"}, {22, "TORSO"}};
    constexpr int HungModels[] = {2532, 3583};
    AppearanceWriter cube;
    cube.setBounds(Vector3(), Vector3(10, 10, 10));
    AppearanceWriter::Node root;
    root.meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(10, 10, 10), {255, 255, 255})};
    cube.nodes = {root};
    std::string names;
    for (const auto& [number, name] : HangingNodes) {
        AppearanceWriter::Node node;
        node.nameId = number;
        node.parentNameId = AppearanceWriter::UnnamedNode;
        node.position = Vector3(0, 0, 5);
        cube.nodes.push_back(node);
        names += std::to_string(number) + " " + name + "\r\n";
    }
    const std::vector<std::uint8_t> bytes = cube.bytes();
    const std::string record(bytes.begin(), bytes.end());
    testsupport::ArchiveWriter archive(HungModels[1] + 1);
    archive.entry(0, record);
    for (int model : HungModels)
        archive.entry(model, record);
    std::FILE* registry = std::fopen((gameFolder + "/static/registry.txt").c_str(), "wb");
    const bool written = registry && std::fwrite(names.data(), 1, names.size(), registry) == names.size();
    if (registry)
        std::fclose(registry);
    return written && archive.writeTo(gameFolder + "/static/sappear.flx");
}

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

// The bytes the writer puts into a file.
template <class Write>
std::string bytesOf(Write write)
{
    std::FILE* file = std::tmpfile();
    if (!write(file))
        ADD_FAILURE() << "a record cannot be written";
    std::string bytes(static_cast<std::size_t>(std::ftell(file)), '\0');
    std::rewind(file);
    bytes.resize(std::fread(bytes.data(), 1, bytes.size(), file));
    std::fclose(file);
    return bytes;
}

std::string recordOf(Process& process)
{
    std::string bytes = bytesOf([&](std::FILE* file) { return process.save(file) != 0; });
    // A load keeps the name of the class, so a process named by its maker comes back with its
    // class's name: the table does not count the name in the base record as a change.
    const std::size_t name = bytes.find(process.getName());
    if (name != std::string::npos && name + Process::NameSize <= bytes.size())
        std::fill_n(bytes.begin() + static_cast<std::ptrdiff_t>(name), Process::NameSize, '\0');
    return bytes;
}

// What one case shows at a moment: the record of each of its processes still running, the record of
// each of its characters' combatants and the avatar's, and where its items and characters are.
struct Sight {
    std::map<int, std::pair<int, std::string>> records;    // pid: procType, record
    std::map<int, std::pair<int, std::string>> combatants; // NPC: creature type, record
    std::vector<std::string> items;
};

struct CaseRun {
    // The class's procType, or its creature type for a combatant class.
    int key = 0;
    bool combatantClass = false;
    const StateCase* state = nullptr;
    std::unique_ptr<CaseWorld> world;
    // The frame of the case (from its start) it was saved at; 0 before the save.
    int savedAt = 0;
    std::vector<int> pids;
    // The processes that ran before the case started.
    std::set<int> before;
    std::vector<std::uint32_t> itemOffsets;
    Sight saved, savedLater, loaded, loadedLater;
    // Each difference with the procType of the process it shows in (0 for an item's).
    std::vector<std::pair<int, std::string>> faults;
};

std::string placeOf(Item* item)
{
    std::ostringstream text;
    if (!item || !Item::isLive(item)) {
        text << "gone";
    } else {
        const WorldPoint at = item->getWorldPosition();
        text << "type " << item->type() << " at " << at.x << "," << at.y << "," << at.z << " flags 0x" << std::hex
             << (item->flags() & ((1u << Item::entrySlotShift) - 1));
    }
    return text.str();
}

// The avatar and the case's characters.
std::vector<int> charactersOf(const CaseRun& run)
{
    std::vector<int> npcs{0};
    npcs.insert(npcs.end(), run.world->npcs().begin(), run.world->npcs().end());
    return npcs;
}

Sight look(const CaseRun& run)
{
    Sight sight;
    for (int pid : run.pids) {
        Process* p = getProcess(pid);
        if (p && !p->hasFlag(Process::FlagTerminated))
            sight.records[pid] = {p->getProcType(), recordOf(*p)};
    }
    for (int npc : charactersOf(run))
        if (Combatant* c = combatSystem ? combatSystem->getCombatant(npc) : nullptr)
            sight.combatants[npc] = {npcTable[npc].creatureType,
                                     bytesOf([c](std::FILE* file) { return c->save(file); })};
    ItemPagePool& pool = gameApp->currentMap->itemStore()->full();
    for (std::uint32_t offset : run.itemOffsets)
        sight.items.push_back(placeOf(pool.itemAt(offset)));
    for (int npc : charactersOf(run))
        sight.items.push_back("NPC " + std::to_string(npc) + " " + placeOf(npcData->liveItem(npc)));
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
    for (const auto& [npc, record] : expected.combatants) {
        const auto found = actual.combatants.find(npc);
        const std::string name = std::string(combatantClassName(record.first)) + " of NPC " + std::to_string(npc);
        if (found == actual.combatants.end())
            run.faults.emplace_back(0, std::string(when) + ": the " + name + " is gone");
        else if (found->second != record)
            run.faults.emplace_back(0, std::string(when) + ": the record of the " + name + " differs: " +
                                           firstDifference(record.second, found->second.second));
    }
    for (const auto& [npc, record] : actual.combatants)
        if (!expected.combatants.contains(npc))
            run.faults.emplace_back(0, std::string(when) + ": the " + combatantClassName(record.first) + " of NPC " +
                                           std::to_string(npc) + " is there only here");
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
// The frames of one case, from the one that starts it: the save comes at SaveAt (or at the frame
// its state came about), the load LaterFrames after it and the last look LaterFrames after that.
constexpr int SaveAt = 3;
constexpr int LaterFrames = 6;
// How far the platform's tick count leaps after the save in the run that is not loaded: a part that
// reads it instead of the table's clock sees the frames after the save take that long there, as a
// busy machine might make them, and goes on otherwise than it does after the load.
constexpr std::uint32_t PlatformLeapMs = 20'000;

// The cases of one kind of class: process classes by procType, combatant classes by creature type.
template <bool Combatants>
class RoundTripTable : public ::testing::TestWithParam<int> {
public:
    static void SetUpTestSuite()
    {
        runtime_ = std::make_unique<testsupport::TempDir>();
        game_ = std::make_unique<testsupport::TempDir>();
        setenv("Q7_TEST_INSTANCE_DIR", runtime_->path().c_str(), 1);
        std::filesystem::create_directories(game_->file("savegame"));
        testsupport::writeStartupData(game_->path());
        ASSERT_TRUE(writeRoundTripAppearances(game_->path()));
        testsupport::writeTypesFile(game_->file("static/types.dat"), testsupport::selfBasedTypes(6000));
        // The creatures' clips, so that a case's creatures play them (a dragon lands, perches and
        // takes off with them, a spider shoots its web at its clip's marker).
        std::vector<SkeletonSource> creatures;
        std::string error;
        ASSERT_TRUE(SkeletonSource::parseSources({SAMPLE_CREATURES_FOLDER}, creatures, error)) << error;
        SkeletonSource clips;
        ASSERT_TRUE(SkeletonSource::joinClips(creatures, clips.clips, error)) << error;
        ASSERT_TRUE(clips.writeAnimations(game_->path(), error)) << error;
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
        runs_.clear();
        game_.reset();
        runtime_.reset();
    }

    // The key the class's cases go by in this table, or -1 for a class of the other kind.
    static int keyOf(const ClassCases& c) { return Combatants ? c.creatureType : (c.creatureType == -1 ? c.procType : -1); }

    static const ClassCases* casesOf(int key)
    {
        static const std::vector<ClassCases> cases = allCases();
        for (const ClassCases& c : cases)
            if (keyOf(c) == key)
                return &c;
        return nullptr;
    }

    static const std::vector<CaseRun>& runs() { return runs_; }

protected:
    static void runTable()
    {
        testClock = 1'000'000;
        const ClockSources clocks(readTestClock, true);
        std::vector<std::pair<int, const StateCase*>> queue;
        for (const ClassCases* c : selectedCases())
            for (const StateCase& state : c->states)
                queue.emplace_back(keyOf(*c), &state);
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
            if (run && run->savedAt && at == run->savedAt + 1)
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
            } else if (!run->savedAt) {
                const StateCase& state = *run->state;
                if (at < (state.early ? 1 : SaveAt) || (state.reached && !state.reached(*run->world))) {
                    if (at < state.reachFrames) {
                        ++at;
                        return true;
                    }
                    run->faults.emplace_back(0, "the state did not come about within " + std::to_string(state.reachFrames) +
                                                    " frames");
                    run->world.reset();
                    at = 0;
                    return true;
                }
                run->savedAt = at;
                claimLateProcesses(*run);
                run->saved = look(*run);
                // Only the processes the save holds: a pid freed before it may be taken again.
                std::erase_if(run->pids, [&](int pid) { return !run->saved.records.contains(pid); });
                savedClock = testClock;
                seedGenerators();
                SaveGameManager::save(CaseSlot, nullptr, "Table");
                seedGenerators();
            } else if (at == run->savedAt + LaterFrames) {
                run->savedLater = look(*run);
                testClock = savedClock;
                SaveGameManager::load(CaseSlot);
                seedGenerators();
                run->loaded = look(*run);
                compare(*run, run->saved, run->loaded, "just loaded");
            } else if (at == run->savedAt + 2 * LaterFrames) {
                run->loadedLater = look(*run);
                compare(*run, run->savedLater, run->loadedLater, "frames later");
                run->world.reset();
                at = 0;
                return true;
            }
            ++at;
            return true;
        };
        int frames = StartFrame + 5;
        for (const auto& [key, state] : queue)
            frames += state->reachFrames + 2 * LaterFrames + 2;
        testsupport::runGameFrames(
            [&](int frame) {
                const bool goOn = step(frame);
                testClock += 33;
                return goOn;
            },
            frames);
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
    static std::vector<const ClassCases*> selectedCases()
    {
        std::set<int> keys;
        const ::testing::TestSuite* suite = ::testing::UnitTest::GetInstance()->current_test_suite();
        for (int i = 0; suite && i < suite->total_test_count(); ++i)
            if (const ::testing::TestInfo* test = suite->GetTestInfo(i); test->should_run() && test->value_param())
                keys.insert(std::atoi(test->value_param()));
        std::vector<const ClassCases*> cases;
        for (int key : keys)
            if (const ClassCases* c = casesOf(key);
                c && !c->states.empty() && (c->openFault.empty() || std::getenv("Q7_ROUNDTRIP_OPEN")))
                cases.push_back(c);
        return cases;
    }

    // The case at its spot off the avatar, the same for every case, with the processes it started.
    static bool startCase(int key, const StateCase& state)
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
        run.before = before;
        run.key = key;
        run.combatantClass = Combatants;
        run.state = &state;
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (!before.contains(p->getPid()) && ProcessFactory::maker(p->getProcType()))
                run.pids.push_back(p->getPid());
        run.pids.insert(run.pids.end(), run.world->watched().begin(), run.world->watched().end());
        for (const ItemHandle& item : run.world->items())
            if (Item* i = item.get(); i && store->full().contains(i))
                run.itemOffsets.push_back(store->full().offsetOf(i));
        runs_.push_back(std::move(run));
        return true;
    }

    // The processes the game made after the case's start: the characters' controllers and
    // activities, the spells cast once a frame had shown their targets, and the rest the case's
    // steps started.
    static void claimLateProcesses(CaseRun& run)
    {
        for (Process* p = firstProcess(-1); p; p = nextProcess())
            if (!run.before.contains(p->getPid()) && std::ranges::find(run.pids, p->getPid()) == run.pids.end() &&
                ProcessFactory::maker(p->getProcType()) && !p->hasFlag(Process::FlagTerminated))
                run.pids.push_back(p->getPid());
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

    // Whether the class's cases ran: a process of the class, or a combatant of the class, was
    // saved.
    static bool classRan(int key, const Sight& saved)
    {
        if (Combatants) {
            for (const auto& [npc, record] : saved.combatants)
                if (npc != 0 && std::string(combatantClassName(record.first)) == combatantClassName(key))
                    return true;
            return false;
        }
        for (const auto& [pid, record] : saved.records)
            if (record.first == key)
                return true;
        return false;
    }

    void checkClass()
    {
        const int key = GetParam();
        const ClassCases* cases = casesOf(key);
        ASSERT_NE(cases, nullptr) << "the class has no round-trip case: give it its states or the reason it has none";
        if (cases->states.empty())
            GTEST_SKIP() << cases->notCovered;
        if (!cases->openFault.empty() && !std::getenv("Q7_ROUNDTRIP_OPEN"))
            GTEST_SKIP() << "open fault: " << cases->openFault;
        std::vector<std::string> skipped;
        for (const CaseRun& run : runs_) {
            if (run.key != key)
                continue;
            SCOPED_TRACE(run.state->state);
            if (run.savedAt) {
                EXPECT_TRUE(classRan(key, run.saved)) << "no " << (Combatants ? "combatant" : "process")
                                                      << " of the class was there when the game was saved";
            }
            const bool stateOpen = !run.state->openFault.empty() && !std::getenv("Q7_ROUNDTRIP_OPEN");
            for (const auto& [procType, fault] : run.faults) {
                // A process of another class with an open fault of its own (a character's
                // controllers under an activity) shows it in that class's case.
                const ClassCases* other = Combatants || procType == key ? nullptr : casesOf(procType);
                if (other && !other->openFault.empty() && !std::getenv("Q7_ROUNDTRIP_OPEN"))
                    continue;
                if (stateOpen)
                    skipped.push_back(run.state->state + ": " + fault);
                else
                    ADD_FAILURE() << fault;
            }
            if (stateOpen && !skipped.empty())
                skipped.push_back("open fault of \"" + run.state->state + "\": " + run.state->openFault);
        }
        if (!skipped.empty() && !HasFailure()) {
            std::string text;
            for (const std::string& line : skipped)
                text += line + "\n";
            GTEST_SKIP() << text;
        }
    }

    static inline std::unique_ptr<testsupport::TempDir> runtime_;
    static inline std::unique_ptr<testsupport::TempDir> game_;
    static inline std::vector<CaseRun> runs_;
};

using ProcessRoundTrip = RoundTripTable<false>;
using CombatantRoundTrip = RoundTripTable<true>;

TEST_P(ProcessRoundTrip, EachStateComesBackAsItWasSavedAndGoesOnAsItWouldHave)
{
    checkClass();
}

TEST_P(CombatantRoundTrip, EachStateComesBackAsItWasSavedAndGoesOnAsItWouldHave)
{
    checkClass();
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

// The first creature type of each combatant class other than the avatar's (types of one class
// share its name).
std::vector<int> combatantTypes()
{
    std::vector<int> types;
    std::set<std::string> seen{combatantClassName(0)};
    for (int type = 1; type < creatureTypeCount; ++type)
        if (seen.insert(combatantClassName(type)).second)
            types.push_back(type);
    return types;
}

INSTANTIATE_TEST_SUITE_P(EveryFactoryClass, ProcessRoundTrip, ::testing::ValuesIn(factoryTypes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             std::string name = ProcessFactory::className(info.param);
                             std::erase(name, ' ');
                             return name + "_" + std::to_string(info.param);
                         });

INSTANTIATE_TEST_SUITE_P(EveryCombatantClass, CombatantRoundTrip, ::testing::ValuesIn(combatantTypes()),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(combatantClassName(info.param)) + "_" + std::to_string(info.param);
                         });

} // namespace
