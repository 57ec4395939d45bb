#include "shell/SaveGameManager.h"

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "core/Process.h"
#include "core/ProcessTable.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/GameState.h"
#include "shell/ProcessFactory.h"
#include "shell/WorldClock.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemProcess.h"
#include "world/MapItemStore.h"

namespace {

// A saved item process of its own factory type, which can be told to refuse its record.
class TestItemProcess : public ItemProcess {
public:
    static constexpr int Type = 2;
    static inline bool refuse = false;
    TestItemProcess()
    {
        procType = Type;
        setName("TestItemProcess");
    }
    void run() override {}
    int load(std::FILE* file) override { return refuse ? 0 : ItemProcess::load(file); }
};

// What a save and a load must keep: every process with its record, the clock and the item store
// of the current map (its pool file bytes).
struct Snapshot {
    struct ProcessRecord {
        int pid, procType, kind, sleepCount;
        std::uint32_t flags, runMask, runLimit, runCount;
        std::string name;
        bool operator==(const ProcessRecord&) const = default;
    };
    std::vector<ProcessRecord> processes;
    std::uint32_t time = 0;
    std::int32_t day = 0;
    int map = -1;
    std::string pool;
    bool operator==(const Snapshot&) const = default;
};

void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << "map " << s.map << ", time " << s.time << " day " << s.day << ", pool " << s.pool.size() << " bytes, processes:";
    for (const auto& p : s.processes)
        *out << " [" << p.pid << " " << p.name << " type " << p.procType << " kind " << p.kind << " sleep "
             << p.sleepCount << " flags " << p.flags << " mask " << p.runMask << " runs " << p.runCount << "/"
             << p.runLimit << "]";
}

Snapshot snapshot()
{
    Snapshot s;
    for (int i = 0; i < processTable().getRunListCount(); ++i) {
        Process* p = getProcess(processTable().getRunListPid(i));
        if (!p || p->hasFlag(Process::FlagTerminated))
            continue;
        s.processes.push_back({p->getPid(), p->getProcType(), p->getKind(), p->getSleepCount(), p->getFlags(),
                               p->getRunMask(), p->getRunLimit(), p->getRunCount(), p->getName()});
    }
    s.time = worldClock->clock.timeOfDay;
    s.day = worldClock->clock.day;
    s.map = gameApp->currentMap->number;
    MapItemStore* store = gameApp->currentMap->itemStore();
    store->savePools(true);
    s.pool = testsupport::readWholeFile(dataPath("savegame", ("nonfixed." + std::to_string(s.map)).c_str()));
    return s;
}

// Runs the game on the sample world; the script runs once per frame, after the save requests are
// served, with the frame's number, and returns false to quit.
class SaveGameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("Q7_TEST_INSTANCE_DIR", runtime_.path().c_str(), 1);
        std::filesystem::create_directories(game_.file("savegame"));
        testsupport::writeStartupData(game_.path());
        const std::string folder = game_.path() + "/";
        std::snprintf(gameSettings.programFolder, sizeof gameSettings.programFolder, "%s", folder.c_str());
        previousFolder_ = std::filesystem::current_path();
        std::filesystem::current_path(game_.path());
        quitRequested = false;
        initProcessTable();
        ProcessFactory::registerMaker(TestItemProcess::Type, []() -> Process* { return new TestItemProcess; });
        TestItemProcess::refuse = false;
        SaveGameManager::setMessageSink([](const char* text) { messages().push_back(text); });
        SaveGameManager::setFatalHandler([](const char* text) { fatals().push_back(text); });
        messages().clear();
        fatals().clear();
    }

    void TearDown() override
    {
        SaveGameManager::setMessageSink(nullptr);
        SaveGameManager::setFatalHandler(nullptr);
        ProcessFactory::registerMaker(TestItemProcess::Type, nullptr);
        std::filesystem::current_path(previousFolder_);
        quitRequested = false;
        killAllProcesses();
        initProcessTable();
    }

    static std::vector<std::string>& messages()
    {
        static std::vector<std::string> list;
        return list;
    }
    static std::vector<std::string>& fatals()
    {
        static std::vector<std::string> list;
        return list;
    }

    void runGame(std::function<bool(int frame)> script)
    {
        static std::function<bool(int)> current;
        static int frame = 0;
        current = std::move(script);
        frame = 0;
        quitRequested = false;
        FrameSteps steps = FrameSteps::game();
        steps.camera = [] {
            if (!current(++frame) || frame > 50)
                quitRequested = true;
            if (gameApp && gameApp->camera)
                FrameSteps::game().camera();
        };
        const FrameSteps previous = setFrameSteps(steps);
        EXPECT_EQ(gameMain(nullptr, nullptr, "\"/games/q7\"", 1), 0);
        setFrameSteps(previous);
    }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::filesystem::path previousFolder_;
};

TEST_F(SaveGameTest, QuickSaveAndLoadBringBackProcessesClockAndItems)
{
    Snapshot saved;
    Snapshot loaded;
    runGame([&](int frame) {
        MapItemStore* store = gameApp->currentMap->itemStore();
        switch (frame) {
        case 1: {
            // The start data ship no pool files: the store's compact pool goes to static.
            store->savePools(false);
            // Items created, placed, put in a container; a process bound to one of them.
            Item* box = store->createItem(700, 0, 6200, 10100, 0, 0);
            box = store->placeItem(6200, 10100, 1942, nullptr);
            Item* coin = store->createItem(701, 0, 6210, 10110, 0, 0);
            coin = store->placeItem(6210, 10110, 1942, nullptr);
            store->addToContainer(box, store->unlinkItem(coin), nullptr, false);
            auto* process = new TestItemProcess;
            process->sleep(4);
            worldClock->clock.set(5'000'000, 3);
            SaveGameManager::requestQuickSave(0, 0x20);
            return true;
        }
        case 2: {
            saved = snapshot();
            // Changes the load must undo.
            Item* other = store->createItem(702, 0, 6300, 10300, 0, 0);
            store->placeItem(6300, 10300, 1942, nullptr);
            (void)other;
            for (Process* p = firstProcess(1); p; p = nextProcess())
                p->terminate();
            worldClock->clock.set(100, 9);
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        default:
            loaded = snapshot();
            return false;
        }
    });
    EXPECT_TRUE(std::filesystem::exists(game_.file("testsave.dat")));
    EXPECT_FALSE(std::filesystem::exists(game_.file("testsave.dat.tmp")));
    EXPECT_TRUE(fatals().empty());
    EXPECT_TRUE(messages().empty()) << messages().front();
    ASSERT_FALSE(saved.processes.empty());
    EXPECT_GE(saved.time, 5'000'000u);
    EXPECT_LT(saved.time, 5'100'000u);
    EXPECT_EQ(loaded, saved);
}

TEST_F(SaveGameTest, RequestsActOnAFreshPressOnlyAndWaitForTheSaveLock)
{
    const struct {
        std::uint32_t flags;
        bool acts;
    } presses[] = {{0x20, true}, {0x20 | 0x10000, false}, {0x10000, false}, {0, false}};
    for (const auto& press : presses) {
        SaveGameManager::quickSavePending = false;
        SaveGameManager::loadPending = false;
        SaveGameManager::requestQuickSave(0, press.flags);
        SaveGameManager::requestQuickLoad(0, press.flags);
        EXPECT_EQ(SaveGameManager::quickSavePending, press.acts) << press.flags;
        EXPECT_EQ(SaveGameManager::loadPending, press.acts) << press.flags;
    }
    SaveGameManager::loadPending = false;
    SaveGameManager::quickSavePending = true;
    SaveGameManager::lockSaving();
    EXPECT_FALSE(SaveGameManager::writeProcesses("testsave.dat"));
    EXPECT_TRUE(SaveGameManager::quickSavePending);
    EXPECT_FALSE(std::filesystem::exists(game_.file("testsave.dat")));
    EXPECT_EQ(SaveGameManager::unlockSaving(), 0);
    EXPECT_EQ(SaveGameManager::unlockSaving(), 0);
    SaveGameManager::quickSavePending = false;
}

TEST_F(SaveGameTest, AFileOfOtherVersionsChangesNothing)
{
    testsupport::writeWholeFile(game_.file("testsave.dat"), std::string("\x08\0\0\0\x03\0\0\0", 8));
    int processesBefore = -1;
    int processesAfter = -2;
    runGame([&](int frame) {
        if (frame == 1) {
            processesBefore = countProcesses(-1);
            SaveGameManager::requestQuickLoad(0, 0x20);
            return true;
        }
        processesAfter = countProcesses(-1);
        return false;
    });
    EXPECT_EQ(processesAfter, processesBefore);
    EXPECT_TRUE(messages().empty());
    EXPECT_FALSE(SaveGameManager::loadPending);
}

TEST_F(SaveGameTest, AProcessThatCannotBeRebuiltIsReportedBeforeTheGameEnds)
{
    const struct {
        const char* what;
        bool unregister;
        const char* expected;
    } cases[] = {
        {"no constructor", true, "Error: no constructor for procType=2 (prev="},
        {"refused record", false, "Error: procType=2 (prev="},
    };
    for (const auto& c : cases) {
        fatals().clear();
        messages().clear();
        ProcessFactory::registerMaker(TestItemProcess::Type, []() -> Process* { return new TestItemProcess; });
        TestItemProcess::refuse = false;
        bool unregister = c.unregister;
        runGame([&](int frame) {
            if (frame == 1) {
                new TestItemProcess;
                SaveGameManager::requestQuickSave(0, 0x20);
            } else if (frame == 2) {
                if (unregister)
                    ProcessFactory::registerMaker(TestItemProcess::Type, nullptr);
                else
                    TestItemProcess::refuse = true;
                SaveGameManager::requestQuickLoad(0, 0x20);
            } else {
                return false;
            }
            return true;
        });
        ASSERT_EQ(fatals().size(), 1u) << c.what;
        EXPECT_EQ(fatals()[0].rfind(c.expected, 0), 0u) << fatals()[0];
        EXPECT_FALSE(messages().empty()) << c.what;
        EXPECT_FALSE(SaveGameManager::loading);
    }
}

} // namespace
