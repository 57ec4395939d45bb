#pragma once
// The save tests' fixture: the game on the sample world with save requests served each frame,
// and a snapshot of what a save and a load must keep.

#include "shell/SaveGameManager.h"

#include <array>
#include <filesystem>
#include <functional>
#include <new>
#include <string>
#include <string_view>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/GameState.h"
#include "core/Process.h"
#include "core/ProcessTable.h"
#include "shell/FrameUpdate.h"
#include "shell/GameApp.h"
#include "shell/GameMain.h"
#include "shell/GameSettings.h"
#include "shell/GameViewGump.h"
#include "shell/PartClocks.h"
#include "shell/ProcessFactory.h"
#include "shell/SaveGameFile.h"
#include "shell/Thumbnail.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/humanoid/GoblinCombatant.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "motion/physics/GlobalPhysics.h"
#include "motion/physics/ItemPhysicsBody.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/cameras/CameraEffectHooks.h"
#include "motion/movement/QOMovementCon.h"
#include "motion/supports/NewFloatingLanthorn.h"
#include "shell/GameTick.h"
#include "creatures/BeastSupport.h"
#include "creatures/RoamingCombatant.h"
#include "creatures/humanoid/GoblinCombatant.h"
#include "creatures/humanoid/LicheCombatant.h"
#include "creatures/monsters/MonsterCombatant.h"
#include "npc/AvatarTorch.h"
#include "npc/CombatSystem.h"
#include "npc/ContinuousBloodSpurt.h"
#include "usecode/Torch.h"
#include "motion/cameras/UnderwaterCamCon.h"
#include "npc/ArmourTable.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "scene/CameraController.h"
#include "scene/GrabbedFrame.h"
#include "scene/LightManager.h"
#include "scene/WorldView.h"
#include "shell/SaveBlocks.h"
#include "shell/WorldClock.h"
#include "talk/GlobalFlags.h"
#include "tools/AppearanceWriter.h"
#include "tools/SkeletonSource.h"
#include "ui/BookPlaces.h"
#include "ui/InterfaceBar.h"
#include "scene/Element.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/GameRunner.h"
#include "tests/support/TempDir.h"
#include "tests/support/TypeFileWriter.h"
#include "world/GameMap.h"
#include "world/Item.h"
#include "world/ItemProcess.h"
#include "world/MapItemStore.h"


namespace savetest {


// A saved item process of its own factory type, which can be told to refuse its record, or to
// throw while it reads the next one, as a record whose reading asks for more memory than there is
// does.
class TestItemProcess : public ItemProcess {
public:
    static constexpr int Type = 2;
    static inline bool refuse = false;
    static inline bool throws = false;
    TestItemProcess()
    {
        procType = Type;
        setName("TestItemProcess");
    }
    void run() override {}
    int load(std::FILE* file) override
    {
        if (std::exchange(throws, false))
            throw std::bad_alloc();
        return refuse ? 0 : ItemProcess::load(file);
    }
};

// While it stands the game's timed parts read their milliseconds from source (the system tick count
// too with tickCountToo); the game's own clocks after. The creatures' and combat's clocks are among
// them: left on the platform's tick count, a decision falls due after however long the machine took
// over the frames, so a busy machine changes what the frames after a load do.
class ClockSources {
public:
    ClockSources(std::uint32_t (*source)(), bool tickCountToo)
    {
        partclocks::set(source);
        GameTick::setTimeSources(source, tickCountToo ? source : nullptr);
    }
    ~ClockSources()
    {
        partclocks::set(nullptr);
        GameTick::setTimeSources(nullptr, nullptr);
    }
    ClockSources(const ClockSources&) = delete;
    ClockSources& operator=(const ClockSources&) = delete;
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

inline void PrintTo(const Snapshot& s, std::ostream* out)
{
    *out << "map " << s.map << ", time " << s.time << " day " << s.day << ", pool " << s.pool.size() << " bytes, processes:";
    for (const auto& p : s.processes)
        *out << " [" << p.pid << " " << p.name << " type " << p.procType << " kind " << p.kind << " sleep "
             << p.sleepCount << " flags " << p.flags << " mask " << p.runMask << " runs " << p.runCount << "/"
             << p.runLimit << "]";
}

inline Snapshot snapshot()
{
    Snapshot s;
    for (int i = 0; i < processTable().getRunListCount(); ++i) {
        Process* p = getProcess(processTable().getRunListPid(i));
        // The strike-zone display is never saved: the combat system makes it again at its next
        // update.
        if (!p || p->hasFlag(Process::FlagTerminated) || std::string_view(p->getName()) == "StrikeZone Debug")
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

// The snapshot without what every frame changes: the time of day and the run counts.
inline Snapshot withoutProgress(Snapshot s)
{
    s.time = 0;
    for (auto& p : s.processes)
        p.runCount = 0;
    return s;
}

// A small cube for appearance 0, the avatar's, so that its body has an Element; false when the
// archive cannot be written.
inline bool writeAvatarAppearance(const std::string& gameFolder)
{
    AppearanceWriter cube;
    cube.setBounds(Vector3(), Vector3(10, 10, 10));
    AppearanceWriter::Node root;
    root.meshes = {AppearanceWriter::boxMesh(Vector3(), Vector3(10, 10, 10), {255, 255, 255})};
    cube.nodes = {root};
    const std::vector<std::uint8_t> bytes = cube.bytes();
    return testsupport::ArchiveWriter(1)
        .entry(0, std::string(bytes.begin(), bytes.end()))
        .writeTo(gameFolder + "/static/sappear.flx");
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
        gameMaker_ = ProcessFactory::maker(TestItemProcess::Type);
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
        ProcessFactory::registerMaker(TestItemProcess::Type, gameMaker_);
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

    static constexpr int frameLimit = 50;

    void runGame(std::function<bool(int frame)> script) { testsupport::runGameFrames(std::move(script), frameLimit); }

    testsupport::TempDir runtime_;
    testsupport::TempDir game_;
    std::filesystem::path previousFolder_;
    // The game's own maker of the type TestItemProcess borrows.
    ProcessFactory::Maker gameMaker_ = nullptr;
};


} // namespace savetest
