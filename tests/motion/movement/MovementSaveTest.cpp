// The movement controller's save record: a round trip, and refused records that change nothing.

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>

namespace movementsavetest {

using namespace movetest;

std::string saved(QOMovementCon& con)
{
    std::FILE* f = std::tmpfile();
    const SaveStreamScope stream(f);
    EXPECT_EQ(con.save(f), 1);
    std::string bytes(static_cast<std::size_t>(std::ftell(f)), '\0');
    std::rewind(f);
    EXPECT_EQ(std::fread(bytes.data(), 1, bytes.size(), f), bytes.size());
    std::fclose(f);
    return bytes;
}

int loaded(QOMovementCon& con, const std::string& bytes)
{
    std::FILE* f = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::rewind(f);
    const SaveStreamScope stream(f);
    int result = con.load(f);
    std::fclose(f);
    return result;
}

class MovementSave : public ::testing::Test {
protected:
    void SetUp() override
    {
        initProcessTable();
        processTable().setRegistrationEnabled(false);
        movetest::tickNow = 5000;
        QOMovementCon::setTickSource(&injectedTick);
    }
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        initProcessTable();
    }

    // A controller that has walked, turned and queued commands.
    std::unique_ptr<QOMovementCon> busy()
    {
        auto con = std::make_unique<QOMovementCon>();
        con->setDefaultTravelAnimations();
        con->setItem(&body);
        con->setScale(1.5f);
        con->setDoneCallback(6, 3, 4);
        runFrames(*con, 1);
        con->moveForward(174, 0);
        con->moveLeft(-1, 1);
        con->jumpTo(Vector3(10, 20, 30));
        runFrames(*con, 3);
        con->setTargetYaw(1.0f, -1, true);
        return con;
    }

    TerrainBody body;
};

TEST_F(MovementSave, RoundTripKeepsEveryField)
{
    auto con = busy();
    const std::string bytes = saved(*con);
    QOMovementCon copy;
    ASSERT_EQ(loaded(copy, bytes), 1);
    EXPECT_EQ(saved(copy), bytes);
    EXPECT_EQ(copy.queuedCount(), con->queuedCount());
    EXPECT_EQ(copy.getPositionRef(), con->getPositionRef());
    EXPECT_FLOAT_EQ(copy.getTargetYaw(), 1.0f);
    EXPECT_EQ(copy.travelAnimation(QOMovementCon::WALK, QOMovementCon::FORWARD), 174);
}

TEST_F(MovementSave, RefusedRecordsLeaveTheControllerAsItWas)
{
    auto con = busy();
    const std::string good = saved(*con);
    QOMovementCon target;
    target.setDefaultTravelAnimations();
    const std::string before = saved(target);

    std::string wrongVersion = good;
    wrongVersion[0] = 4;
    std::string queueTooLong = good;
    queueTooLong[queueTooLong.size() - 113] = 10;   // the queue count: ten of nine
    std::string badCallback = good;
    badCallback[badCallback.size() - 67] = 40;      // the collision callback's table index
    std::string badFirstStep = good;
    badFirstStep[badFirstStep.size() - 17] = 2;     // whether the first step is still to come
    std::string badModelFlag = good;
    badModelFlag[badModelFlag.size() - 13] = 2;     // whether the model's drawn place follows
    const std::string cases[] = {wrongVersion, queueTooLong, badCallback, badFirstStep, badModelFlag,
                                 good.substr(0, good.size() - 1),
                                 good.substr(0, 200), good.substr(0, 3)};
    // The same places with values in range load.
    std::string queueFull = good;
    queueFull[queueFull.size() - 113] = 9;
    std::string otherCallback = good;
    otherCallback[otherCallback.size() - 67] = 36;
    QOMovementCon probe;
    EXPECT_EQ(loaded(probe, queueFull), 1);
    EXPECT_EQ(probe.queuedCount(), 9);
    EXPECT_EQ(loaded(probe, otherCallback), 1);

    for (const std::string& bytes : cases) {
        EXPECT_EQ(loaded(target, bytes), 0) << bytes.size();
        EXPECT_EQ(saved(target), before);
    }
}

// A loaded controller that had stepped before the save takes its next step as the saved one does,
// with its queue and its ground; a first step again would stop it and drop the queue.
TEST_F(MovementSave, ALoadedControllerStepsOnAsTheSavedOneDoes)
{
    auto con = busy();
    const std::string bytes = saved(*con);
    TerrainBody otherBody;
    QOMovementCon copy;
    copy.setItem(&otherBody);
    ASSERT_EQ(loaded(copy, bytes), 1);
    for (int frame = 0; frame < 3; ++frame) {
        movetest::tickNow += 20;
        con->run();
        copy.run();
        EXPECT_EQ(saved(copy), saved(*con)) << "frame " << frame;
    }
    EXPECT_EQ(copy.queuedCount(), con->queuedCount());
}

// Records written before the first-step flag (version 1) and before the model's drawn place
// (version 2) was kept still load.
TEST_F(MovementSave, OlderRecordsStillLoad)
{
    auto con = busy();
    const std::string bytes = saved(*con);
    for (const auto& [version, cut] : {std::pair{1, 4 + 13}, std::pair{2, 13}}) {
        std::string older = bytes;
        older[0] = static_cast<char>(version);
        older.resize(older.size() - static_cast<std::size_t>(cut));
        QOMovementCon copy;
        ASSERT_EQ(loaded(copy, older), 1) << version;
        EXPECT_EQ(copy.getPositionRef(), con->getPositionRef()) << version;
        EXPECT_EQ(copy.queuedCount(), con->queuedCount()) << version;
    }
}

TEST_F(MovementSave, DebugPanelShowsTheDefaults)
{
    QOMovementCon con;
    const std::vector<std::string> panel = con.debugPanel();
    ASSERT_EQ(panel.size(), 22u);
    EXPECT_EQ(panel[1], "TravelType: WALK");
    EXPECT_EQ(panel[3], "Animation:  -1 /  -1");
    EXPECT_EQ(panel[16], "Max Step Height: 50.00  Slide Angle: 40 deg");
    EXPECT_EQ(panel[21], "PlayerCon- avoidLand- avoidWater- TreadWater+ Swim+ Climb+ Dive- Banking- FallWalk+ "
                         "NoCollis- NoAnim-");
}

} // namespace movementsavetest
