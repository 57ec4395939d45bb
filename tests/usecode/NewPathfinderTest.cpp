// The pathfinder walking an NPC through a real movement controller over a grid of walls: the
// grid search, waypoints, partial paths, what ends a walk, the avatar's one walk, the chase goal
// and the saved record.

#include "FakeUsecodeWorld.h"

#include "core/CrashBox.h"
#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/PathSearch.h"
#include "npc/PathWalker.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/ProcessBytes.h"
#include "usecode/NpcWalks.h"
#include "world/Item.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

namespace newpathfindertest {

constexpr int npc = 7;
constexpr std::uint32_t frameMs = 16;

movetest::TerrainBody* grid = nullptr;
QOMovementCon* walker = nullptr;
Item* walkerItem = nullptr;
// A second body, for chases.
QOMovementCon* other = nullptr;
Item* otherItem = nullptr;
// The item type the walker's physics object watches for (-1: none).
std::int32_t watchedType = -1;

// Raised when the walker's collision object is rebuilt: walkers made before it are gone.
int gridWalkerGeneration = 0;

// The walker's collision object over the test terrain: the ground of the grid's blocks.
class GridWalker : public PathWalker {
public:
    bool present() override { return walker != nullptr && generation_ == gridWalkerGeneration; }
    float shapeRadius() const override { return 20.0f; }
    float reachRadius() const override { return 20.0f; }
    // The highest ground under a disc of the radius (its centre and eight points of its rim).
    bool probe(const Vector3& point, float radius, float& height, float& slope) override
    {
        height = -1.0e9f;
        slope = 0.0f;
        for (int i = 0; i < 9; ++i) {
            const float a = static_cast<float>(i) * std::numbers::pi_v<float> / 4.0f;
            const float r = i == 8 ? 0.0f : radius;
            Vector3 normal;
            std::uint32_t flags = 0;
            float rise = 0.0f;
            height = std::max(height, grid->findFloor(point + Vector3(r * std::cos(a), r * std::sin(a), 0), rise,
                                                      normal, flags));
            slope = std::max(slope, std::atan(rise));
        }
        return true;
    }
    Vector3 previousPosition() const override { return walker->getMeshPositionRef(); }
    void setWatchedType(std::int32_t type) override { watchedType = type; }
    bool touchesWatched() const override { return false; }
    void clearTouch() override {}
    void setOwner(void* p) override { owner_ = p; }
    void* owner() const override { return owner_; }

private:
    void* owner_ = nullptr;
    int generation_ = gridWalkerGeneration;
};

class NewPathfinderTest : public ::testing::Test {
protected:
    NewPathfinderTest()
    {
        killAllProcesses();
        initProcessTable();
        resetNpcTable();
        movetest::tickNow = 1000;
        QOMovementCon::setTickSource(&movetest::injectedTick);
        npcwalk::registerCallbacks();
        NewPathfinder::setWalkerSource([](int n) -> std::unique_ptr<PathWalker> {
            return n == npc || n == 0 ? std::make_unique<GridWalker>() : nullptr;
        });
        walkerItem = world.add(300, {0, 0, 0});
        npcs.setLiveItem(npc, walkerItem);
        npcs.setLiveItem(0, walkerItem);
        record().hitPoints = 20;
        grid = &body;
        setProcessRegistrationEnabled(false);
        con = std::make_unique<QOMovementCon>();
        setProcessRegistrationEnabled(true);
        con->setDefaultTravelAnimations();
        EXPECT_TRUE(con->setItem(&body));
        con->run();
        walker = con.get();
        QOMovementCon::setControllerLookup(
            [](const ItemHandle& h) -> QOMovementCon* {
                return h.get() == walkerItem ? walker : h.get() == otherItem ? other : nullptr;
            });
        world.step = frameMs;
        previousSink = setLogSink([this](const char* text) { log.emplace_back(text); });
    }
    ~NewPathfinderTest() override
    {
        setLogSink(previousSink);
        killAllProcesses();
        initProcessTable();
        NewPathfinder::setWalkerSource(nullptr);
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        walker = nullptr;
        walkerItem = nullptr;
        other = nullptr;
        otherItem = nullptr;
        watchedType = -1;
        gridWalkerGeneration = 0;
        grid = nullptr;
        resetNpcTable();
    }

    static NPCRecord& record() { return *getNpcRecord(npc); }
    void frame()
    {
        movetest::tickNow += stepMs;
        runProcesses();
        con->run();
    }
    int untilIdle(int limit = 3000)
    {
        int n = 0;
        while (record().moverCount != 0 && n < limit) {
            frame();
            ++n;
        }
        return n;
    }
    // A wall across the way north: x -150..150, y 100..120.
    void addWall() { body.blocks.push_back({-150, 100, 150, 120, 500}); }
    // A closed box around (0, 300).
    void addBox()
    {
        body.blocks.push_back({-100, 200, 100, 220, 500});
        body.blocks.push_back({-100, 380, 100, 400, 500});
        body.blocks.push_back({-100, 200, -80, 400, 500});
        body.blocks.push_back({80, 200, 100, 400, 500});
    }
    PathRequest walkTo(float x, float y, std::uint32_t flags = 0) const
    {
        PathRequest r;
        r.npc = npc;
        r.goalX = x;
        r.goalY = y;
        r.flags = flags;
        r.searchBatch = 3;
        return r;
    }
    // untilIdle, noting the walker's widest distance from the line x = 0.
    int untilIdleWidest(float& widest, int limit = 3000)
    {
        int n = 0;
        while (record().moverCount != 0 && n < limit) {
            frame();
            widest = std::max(widest, std::fabs(where().x));
            ++n;
        }
        return n;
    }
    // NPC 9 standing at the point with a controller of its own, for chases.
    bool addTarget(const Vector3& at)
    {
        otherItem = world.add(301, {static_cast<std::int32_t>(at.x), static_cast<std::int32_t>(at.y), 0});
        npcs.setLiveItem(9, otherItem);
        targetBody.start = at;
        setProcessRegistrationEnabled(false);
        targetCon = std::make_unique<QOMovementCon>();
        setProcessRegistrationEnabled(true);
        if (!targetCon->setItem(&targetBody))
            return false;
        targetCon->run();
        other = targetCon.get();
        return true;
    }
    bool logged(const std::string& line) const
    {
        for (const std::string& text : log)
            if (text == line)
                return true;
        return false;
    }
    Vector3 where() const { return con->getPositionRef(); }

    // Milliseconds of tick time a frame takes.
    std::uint32_t stepMs = frameMs;
    FakeUsecodeWorld world{std::vector<int>(600, 0)};
    NPCDataManager npcs;
    movetest::TerrainBody body;
    std::unique_ptr<QOMovementCon> con;
    movetest::TerrainBody targetBody;
    std::unique_ptr<QOMovementCon> targetCon;
    std::vector<std::string> log;
    LogSink previousSink;
};

TEST_F(NewPathfinderTest, GridSizesFollowTheDistanceAndCellSize)
{
    const struct {
        float distance;
        int startColumn, goalColumn, width, height, row;
    } cases[] = {
        {100.0f, 3, 7, 10, 10, 5},
        {1000.0f, 9, 44, 53, 15, 7},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.distance);
        const auto s = PathSearch::create(Vector3(0, 0, 0), Vector3(0, c.distance, 0), nullptr, 20.0f, *con);
        ASSERT_NE(s, nullptr);
        EXPECT_NEAR(s->step(), 28.28f, 0.01f);
        EXPECT_EQ(s->startColumn(), c.startColumn);
        EXPECT_EQ(s->goalColumn(), c.goalColumn);
        EXPECT_EQ(s->width(), c.width);
        EXPECT_EQ(s->height(), c.height);
        EXPECT_EQ(s->startRow(), c.row);
        EXPECT_EQ(s->goalRow(), c.row);
    }
    // No grid without a cell size, between equal points, or too long to search.
    EXPECT_EQ(PathSearch::create(Vector3(), Vector3(0, 100, 0), nullptr, 0.0f, *con), nullptr);
    EXPECT_EQ(PathSearch::create(Vector3(5, 5, 0), Vector3(5, 5, 0), nullptr, 20.0f, *con), nullptr);
    EXPECT_EQ(PathSearch::create(Vector3(), Vector3(0, 1.0e6f, 0), nullptr, 20.0f, *con), nullptr);
}

TEST_F(NewPathfinderTest, AWalkerGoesRoundAWallThroughWaypoints)
{
    addWall();
    NewPathfinder* walk = startPathfind(npc, 0, walkTo(0, 300));
    EXPECT_EQ(record().moverCount, 1);
    EXPECT_EQ(walk->state(), NewPathfinder::SteeringWhileSearching);
    float widest = 0.0f;
    ASSERT_LT(untilIdleWidest(widest), 3000);
    EXPECT_NEAR(where().x, 0.0f, 20.0f);
    EXPECT_NEAR(where().y, 300.0f, 20.0f);
    EXPECT_GT(widest, 150.0f);
    EXPECT_FALSE(record().flags & NPCFlag::TravelEnded);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

// The walker's collision object rebuilt in the middle of a search (its body re-made): the walk
// fetches the new one and its search probes with it.
TEST_F(NewPathfinderTest, AWalkWhoseCollisionObjectIsRebuiltSearchesOnWithTheNewOne)
{
    addWall();
    NewPathfinder* walk = startPathfind(npc, 0, walkTo(0, 300));
    frame();
    ASSERT_EQ(walk->state(), NewPathfinder::SteeringWhileSearching);
    ++gridWalkerGeneration;
    float widest = 0.0f;
    ASSERT_LT(untilIdleWidest(widest), 3000);
    EXPECT_NEAR(where().y, 300.0f, 20.0f);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

// However long its frames, a walker keeps to its path round the wall at its own pace: a frame whose
// travel reaches past several waypoints passes them all and aims that far along the path.
TEST_F(NewPathfinderTest, LongFramesKeepAWalksPaceAndPathOnItsWaypoints)
{
    addWall();
    struct {
        std::uint32_t ms;
        std::uint32_t onWaypoints = 0;
        float widest = 0.0f;
    } walks[] = {{frameMs}, {250}};
    for (auto& w : walks) {
        SCOPED_TRACE(w.ms);
        con->setPosition(Vector3(), true, false);
        log.clear();
        stepMs = w.ms;
        // The walker stands still until its search is done, then follows the waypoints.
        NewPathfinder* walk = startPathfind(npc, 0, walkTo(0, 300, PathFlag::StartWithSearch));
        for (int n = 0; walk->state() != NewPathfinder::FollowingWaypoints && n < 600; ++n)
            frame();
        ASSERT_EQ(walk->state(), NewPathfinder::FollowingWaypoints);
        int frames = 0;
        for (; record().moverCount != 0 && frames < 3000; ++frames) {
            frame();
            w.widest = std::max(w.widest, std::fabs(where().x));
        }
        ASSERT_EQ(record().moverCount, 0);
        w.onWaypoints = static_cast<std::uint32_t>(frames) * w.ms;
        EXPECT_TRUE(logged("path: NPC 7 arrived"));
        EXPECT_NEAR(where().x, 0.0f, 20.0f);
        EXPECT_NEAR(where().y, 300.0f, 20.0f);
    }
    // As wide round the wall's end, and as quick in game time give or take two long frames.
    EXPECT_GT(walks[1].widest, 150.0f);
    EXPECT_NEAR(walks[1].widest, walks[0].widest, 20.0f);
    EXPECT_LE(walks[1].onWaypoints, walks[0].onWaypoints + 2 * walks[1].ms)
        << "short frames: " << walks[0].onWaypoints << " ms";
}

// A walk that starts off the ground (afloat at a shore, say) searches once the walker stands on
// it: without the search it would steer into the wall for ever.
TEST_F(NewPathfinderTest, AWalkStartedOffTheGroundSearchesOnceTheWalkerStandsOnIt)
{
    addWall();
    con->setTravelType(QOMovementCon::FLY, false);
    NewPathfinder* walk = startPathfind(npc, 0, walkTo(0, 300));
    EXPECT_EQ(walk->state(), NewPathfinder::Steering);
    EXPECT_EQ(walk->search(), nullptr);
    con->setTravelType(QOMovementCon::WALK, false);
    ASSERT_LT(untilIdle(), 3000);
    EXPECT_NEAR(where().y, 300.0f, 20.0f);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

// A walker put back where it started after every frame (as a bank it slides down again puts it)
// comes no nearer its goal: it gives the walk up instead of walking for ever.
TEST_F(NewPathfinderTest, AWalkThatMakesNoHeadwayFails)
{
    startPathfind(npc, 0, walkTo(0, 300));
    int frames = 0;
    for (; record().moverCount != 0 && frames < 3000; ++frames) {
        frame();
        con->cacheIn(Vector3(), 0.0f, false);
    }
    ASSERT_LT(frames, 3000);
    EXPECT_TRUE(record().flags & NPCFlag::PathBlocked);
    EXPECT_TRUE(logged("path: NPC 7 failed"));
}

TEST_F(NewPathfinderTest, AGoalInsideABoxEndsAtTheNearestReachableCellOrFails)
{
    addBox();
    startPathfind(npc, 0, walkTo(0, 300, PathFlag::UsePartialPath));
    ASSERT_LT(untilIdle(), 3000);
    // Beside the box, short of its south wall.
    EXPECT_LT(where().y, 200.0f);
    EXPECT_GT(where().y, 120.0f);
    EXPECT_TRUE(record().flags & NPCFlag::TravelEnded);
    EXPECT_TRUE(logged("path: NPC 7 failed"));

    log.clear();
    startPathfind(npc, 0, walkTo(0, 300));
    ASSERT_LT(untilIdle(), 3000);
    EXPECT_TRUE(record().flags & NPCFlag::TravelEnded);
    EXPECT_TRUE(logged("path: NPC 7 failed"));
}

TEST_F(NewPathfinderTest, TheWatchWordCountdownAndDeathEndAWalkAtTheNextFrame)
{
    const struct {
        const char* what;
        void (*interrupt)(NPCRecord&);
    } cases[] = {
        {"watched word changes", [](NPCRecord& r) { r.travelCancelCount = 4; }},
        {"countdown reaches 0", [](NPCRecord& r) { r.activityTimer = 0; }},
        {"walker dies", [](NPCRecord& r) { r.hitPoints = 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        record().hitPoints = 20;
        record().travelCancelCount = 3;
        record().activityTimer = 1;
        PathRequest r = walkTo(0, 2000);
        r.watchWord = &record().travelCancelCount;
        r.watchValue = 3;
        r.countdownWord = &record().activityTimer;
        log.clear();
        startPathfind(npc, 0, r);
        frame();
        EXPECT_EQ(record().moverCount, 1);
        c.interrupt(record());
        frame();
        EXPECT_EQ(record().moverCount, 0);
        EXPECT_TRUE(record().flags & NPCFlag::TravelEnded);
        EXPECT_TRUE(logged("path: NPC 7 failed"));
    }
}

TEST_F(NewPathfinderTest, ANewAvatarWalkFailsTheOneBefore)
{
    PathRequest r = walkTo(0, 500);
    r.npc = 0;
    getNpcRecord(0)->hitPoints = 10;
    NewPathfinder* first = new NewPathfinder(r);
    EXPECT_EQ(NewPathfinder::active(), first);
    NewPathfinder* second = new NewPathfinder(r);
    EXPECT_TRUE(first->hasFlag(Process::FlagTerminated));
    EXPECT_EQ(first->success(), 0);
    EXPECT_EQ(NewPathfinder::active(), second);
    EXPECT_EQ(getNpcRecord(0)->moverCount, 1);
}

TEST(ChaseGoal, ApproachAtAngleGoesRoundOrStraightIn)
{
    const float shape = 20.0f, approach = 50.0f;
    const float c = shape + 1.1f * approach;
    const Vector3 target(0, 0, 0);
    const Vector3 offset(0, 100, 0);
    // From the far side, exactly opposite the offset, at twice the circle's radius: 30 degrees off
    // the line to the target, as far from the walker as the target is.
    const Vector3 p(0, -2 * c, 0);
    const Vector3 goal = NewPathfinder::chaseGoal(p, target, offset, shape, approach, true);
    const Vector3 toGoal = goal - p;
    const Vector3 toTarget = target - p;
    EXPECT_NEAR(toGoal.length(), toTarget.length(), 0.01f);
    EXPECT_NEAR(std::acos(toGoal.dot(toTarget) / (toGoal.length() * toTarget.length())),
                std::numbers::pi_v<float> / 6, 1e-4f);
    // Within about 25.8 degrees of the approach direction seen from the target: straight in.
    const Vector3 near(std::sin(0.4f) * 300, std::cos(0.4f) * 300, 0);
    EXPECT_EQ(NewPathfinder::chaseGoal(near, target, offset, shape, approach, true), target + offset);
    // Without the angle flag the goal is the target plus the offset.
    EXPECT_EQ(NewPathfinder::chaseGoal(p, target, offset, shape, approach, false), target + offset);
}

TEST_F(NewPathfinderTest, AChaserEndsAtItsTarget)
{
    ASSERT_TRUE(addTarget(Vector3(0, 400, 0)));
    PathRequest r = walkTo(0, 0);
    r.targetNpc = 9;
    startPathfind(npc, 0, r);
    ASSERT_LT(untilIdle(), 3000);
    EXPECT_NEAR(where().y, 400.0f, 25.0f);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

// A walk started in the search-completion state with no search to complete (a chaser builds none;
// a goal in the start's cell drops it) steers straight, or chases, to its end.
TEST_F(NewPathfinderTest, AStartWithSearchWalkWithoutASearchStillEnds)
{
    const struct {
        const char* what;
        bool chase;
        float goalY;
    } cases[] = {
        {"goal in the start's cell", false, 10.0f},
        {"chaser", true, 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        log.clear();
        PathRequest r = walkTo(0, c.goalY, PathFlag::StartWithSearch);
        if (c.chase) {
            ASSERT_TRUE(addTarget(Vector3(0, 400, 0)));
            r.targetNpc = 9;
        }
        NewPathfinder* walk = startPathfind(npc, 0, r);
        EXPECT_EQ(walk->search(), nullptr);
        ASSERT_LT(untilIdle(), 3000);
        EXPECT_NEAR(where().y, c.chase ? 400.0f : 0.0f, 25.0f);
        EXPECT_TRUE(logged("path: NPC 7 arrived"));
    }
}

// A chaser blocked by a wall keeps to the waypoints of its search round the wall's end instead of
// heading straight back at the target behind it. (The search from the wall spans about 140 units
// to either side of the way.)
TEST_F(NewPathfinderTest, AChaserGoesRoundAWallToItsTarget)
{
    body.blocks.push_back({-100, 100, 100, 120, 500});
    ASSERT_TRUE(addTarget(Vector3(0, 300, 0)));
    PathRequest r = walkTo(0, 300);
    r.targetNpc = 9;
    startPathfind(npc, 0, r);
    float widest = 0.0f;
    ASSERT_LT(untilIdleWidest(widest), 3000);
    EXPECT_GT(widest, 100.0f);
    EXPECT_NEAR(where().y, 300.0f, 25.0f);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

// A chaser on waypoints that never collides again still leaves them: when its target moves away
// from the goal its search was laid toward (it turns back instead of going round the wall), and
// when it comes no nearer its waypoint (held in place).
TEST_F(NewPathfinderTest, AChaserOnWaypointsChasesAgainWhenThePathGoesStale)
{
    for (const bool held : {false, true}) {
        SCOPED_TRACE(held ? "walker held in place" : "target moved behind the walker");
        body.blocks = {{-100, 100, 100, 120, 500}};
        if (!otherItem) {
            ASSERT_TRUE(addTarget(Vector3(0, 300, 0)));
        }
        targetCon->setPosition(Vector3(0, 300, 0), true, false);
        con->setPosition(Vector3(0, 0, 0), true, false);
        log.clear();
        PathRequest r = walkTo(0, 300);
        r.targetNpc = 9;
        NewPathfinder* walk = startPathfind(npc, 0, r);
        int n = 0;
        // The walk lives while the walker's moverCount is up.
        const auto walking = [&] { return record().moverCount != 0; };
        while (walking() && walk->state() != NewPathfinder::FollowingWaypoints && n++ < 600)
            frame();
        ASSERT_TRUE(walking());
        ASSERT_EQ(walk->state(), NewPathfinder::FollowingWaypoints);
        const Vector3 at = where();
        if (!held)
            targetCon->setPosition(Vector3(0, -200, 0), true, false);
        n = 0;
        while (walking() && walk->state() == NewPathfinder::FollowingWaypoints && n++ < 200) {
            frame();
            if (held)
                con->setPosition(at, true, false);
        }
        ASSERT_TRUE(walking());
        EXPECT_EQ(walk->state(), NewPathfinder::Chasing);
        EXPECT_EQ(walk->search(), nullptr);
        float furthest = where().y;
        n = 0;
        while (walking() && n++ < 3000) {
            frame();
            furthest = std::max(furthest, where().y);
        }
        ASSERT_EQ(record().moverCount, 0);
        EXPECT_TRUE(logged("path: NPC 7 arrived"));
        if (held) {
            EXPECT_NEAR(where().y, 300.0f, 25.0f);
        } else {
            EXPECT_NEAR(where().y, -200.0f, 25.0f);
            EXPECT_LT(furthest, 100.0f);
        }
    }
}

// The layer of a saved walk of NPC 7 without a target starts with these words.
std::size_t layerStart(const std::vector<std::uint8_t>& bytes)
{
    const std::uint8_t head[12] = {6, 0, 0, 0, npc, 0, 0, 0, 0xff, 0xff, 0xff, 0xff};
    for (std::size_t i = 0; i + sizeof head <= bytes.size(); ++i)
        if (std::memcmp(bytes.data() + i, head, sizeof head) == 0)
            return i;
    return 0;
}

void putWord(std::vector<std::uint8_t>& bytes, std::size_t at, std::int32_t value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// A load into a walk kept out of the process table.
int loadsFrom(const std::vector<std::uint8_t>& bytes)
{
    setProcessRegistrationEnabled(false);
    NewPathfinder walk;
    setProcessRegistrationEnabled(true);
    return testsupport::loadProcess(walk, bytes);
}

TEST_F(NewPathfinderTest, ARecordSavedMidWalkLoadsAndWalksOnToTheGoal)
{
    addWall();
    PathRequest r = walkTo(0, 300);
    r.watchWord = &record().travelCancelCount;
    NewPathfinder* walk = startPathfind(npc, 0, r);
    for (int i = 0; i < 40; ++i)
        frame();
    ASSERT_NE(walk->search(), nullptr);
    int saved = 0;
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*walk, &saved);
    ASSERT_EQ(saved, 1);
    walk->terminate();
    // The saved NPC data still counts the walk.
    record().moverCount = 1;
    record().flags &= ~NPCFlag::TravelEnded;

    auto* loaded = new NewPathfinder;
    ASSERT_EQ(testsupport::loadProcess(*loaded, bytes), 1);
    loaded->postLoad();
    EXPECT_EQ(testsupport::savedProcess(*loaded), bytes);
    EXPECT_EQ(loaded->request().watchWord, &record().travelCancelCount);
    ASSERT_LT(untilIdle(), 3000);
    EXPECT_NEAR(where().y, 300.0f, 20.0f);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));

    // Damaged records are refused.
    const std::size_t layer = layerStart(bytes);
    ASSERT_GT(layer, 0u);
    const std::size_t search = layer + 185;
    const struct {
        const char* what;
        std::size_t at;
        std::int32_t value;
    } damage[] = {
        {"another version", layer, 5},
        {"an NPC outside the table", layer + 4, 600},
        {"a watch word between fields", layer + 116, 3},
        {"a watch word past the table", layer + 116, 512 * 316},
        {"an unknown state", layer + 152, 4},
        {"a grid too long", search + 100, 5000},
        {"a grid too wide", search + 104, 16},
        {"a cell link between cells", search + 116 + 36, 41 + 7},
        {"a cell link past the grid", search + 116 + 36, 40 * 10 * 15 * 2 + 1},
        {"a step callback past the table", bytes.size() - 28, 37},
        {"a negative done callback", bytes.size() - 24, -1},
    };
    for (const auto& d : damage) {
        SCOPED_TRACE(d.what);
        std::vector<std::uint8_t> patched = bytes;
        putWord(patched, d.at, d.value);
        EXPECT_EQ(loadsFrom(patched), 0);
    }
    for (std::size_t cut : {layer + 10, search + 50, bytes.size() - 4}) {
        std::vector<std::uint8_t> shorter(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_EQ(loadsFrom(shorter), 0) << cut;
    }
}

// A chaser's physics object watches for its target's item, so that touching it ends the walk; the
// object keeps no such state across a save, so a loaded chase watches again.
TEST_F(NewPathfinderTest, ALoadedChaseWatchesForItsTargetAgain)
{
    ASSERT_TRUE(addTarget(Vector3(0, 400, 0)));
    PathRequest r = walkTo(0, 0);
    r.targetNpc = 9;
    NewPathfinder* walk = startPathfind(npc, 0, r);
    EXPECT_EQ(watchedType, 301);
    for (int i = 0; i < 10; ++i)
        frame();
    const std::vector<std::uint8_t> bytes = testsupport::savedProcess(*walk);
    walk->terminate();
    record().moverCount = 1;
    record().flags &= ~NPCFlag::TravelEnded;
    watchedType = -1;

    auto* loaded = new NewPathfinder;
    ASSERT_EQ(testsupport::loadProcess(*loaded, bytes), 1);
    loaded->postLoad();
    EXPECT_EQ(watchedType, 301);
    ASSERT_LT(untilIdle(), 3000);
    EXPECT_TRUE(logged("path: NPC 7 arrived"));
}

} // namespace newpathfindertest
