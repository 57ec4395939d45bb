// A fallen skeleton's bones gathered and flown home: the wait and the retry while a bone is
// missing, a bone someone holds, the two-phase flight (tumbling to the centre, turning to the
// place), the new NPC 203 body, a bone whose place is the centre itself, and the record saved in
// mid-flight.

#include "creatures/humanoid/SkeletonReform.h"

#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "core/Random.h"
#include "creatures/humanoid/SkeletonBoneWorld.h"
#include "tests/npc/NpcWorld.h"
#include "world/ItemHandle.h"

namespace {

// Gathers eleven bone items from a ring on the ground and runs the reforming process by hand, one
// run() per frame of 100 ms. The hooks of SkeletonBoneWorld are replaced: moves are written to a
// map of poses and read back from it, node places come from simple formulas by row, and hiding the
// body or placing the NPC is only noted. The process first counts its timer down, then claims the
// bones, then makes the body and flies the bones to it. The hooks and the tables here are shared
// by the tests, so each SetUp resets them.
struct Pose {
    Vector3 position;
    Quaternion orientation;
};

// Model poses kept by handle row: a bone moved by the flight is where the last move put it.
std::map<std::uint32_t, Pose> poses;
// Milliseconds per run as the process sees them through frameMs. A timer of 150 therefore takes
// two runs to pass.
std::uint32_t frame = 100;
int hidden = 0;
// The points at which the process asked for the new NPC; a single entry means it was placed once.
std::vector<Vector3> placed;
bool placeFits = true;
// The row whose place in the finished skeleton is the centre itself; -1 for none.
int rowAtCentre = -1;

// The waist bone's place, and the centre to which the other bones fly first.
const Vector3 Waist(2000.0f, 3000.0f, 0.0f);

Vector3 placeOf(int row)
{
    // Each row gets a different place: row 4 belongs at y 3012 and z 36. Even row 0 lies 20 units
    // above the centre, so unless rowAtCentre picks a row, no bone has the centre as its place.
    return row == rowAtCentre ? Waist : Waist + Vector3(0.0f, 3.0f * static_cast<float>(row), 20.0f + 4.0f * row);
}

Quaternion turnOf(int row)
{
    // A different turn for each row, so a bone given another row's turn would show. Row 0 has
    // none.
    return Quaternion::fromAxisLetter('Z', 0.2f * static_cast<float>(row));
}

void install()
{
    SkeletonBoneWorld& world = SkeletonBoneWorld::get();
    world.frameMs = [] { return frame; };
    world.modelPose = [](Item* item, Vector3& position, Quaternion& orientation) {
        if (!item)
            return;
        // Poses are keyed by handle index, so a bone is found again whichever handle to it is
        // used.
        if (auto found = poses.find(ItemHandle(item).getIndex()); found != poses.end()) {
            position = found->second.position;
            orientation = found->second.orientation;
            return;
        }
        // A bone not yet moved is read where its item lies, and the orientation passed in is left
        // as it was.
        const WorldPoint at = item->getWorldPosition();
        position = Vector3(static_cast<float>(at.x), static_cast<float>(at.y), static_cast<float>(at.z));
    };
    world.moveItem = [](const ItemHandle& item, const Vector3& position, const Quaternion& orientation) {
        // Only the pose is kept and the item itself stays where it was made, so later checks have
        // to read poses and not the item's world position.
        poses[item.getIndex()] = Pose{position, orientation};
        return true;
    };
    world.nodePose = [](Item* body, int nameId, Vector3& position, Quaternion& orientation) {
        // Both returns are cast to int, because a lambda with a deduced return type needs the same
        // type from each.
        if (!body)
            return static_cast<int>(SkeletonBoneWorld::NoNode);
        position = placeOf(nameId - 100);
        orientation = turnOf(nameId - 100);
        return static_cast<int>(SkeletonBoneWorld::Found);
    };
    world.hideBody = [](Item*) { ++hidden; };
    world.placeNpc = [](int npc, const Vector3& point) {
        EXPECT_EQ(npc, SkeletonReform::reformedNpc);
        placed.push_back(point);
        return placeFits;
    };
}

float distance(const Vector3& a, const Vector3& b)
{
    return (a - b).length();
}

class SkeletonReformTest : public NpcWorld {
protected:
    void SetUp() override
    {
        NpcWorld::SetUp();
        initProcessTable();
        // The tests build their processes on the stack and run them by hand, so the process table
        // must not take them in.
        processTable().setRegistrationEnabled(false);
        // Copied before install() writes over the shared hooks.
        saved = SkeletonBoneWorld::get();
        install();
        SkeletonPartTable::resolveNames([](const char* node) {
            for (int row = 0; row < SkeletonPartTable::count; ++row)
                if (std::string(SkeletonPartTable::row(row).node) == node)
                    return 100 + row;
            return 0;
        });
        poses.clear();
        placed.clear();
        hidden = 0;
        frame = 100;
        placeFits = true;
        rowAtCentre = -1;
        // The wait and the flight speed are random; a fixed seed gives the same flight in each
        // run.
        seedRandom15(7);
        // The bones lie on a ring 40 to 80 units around the waist, the waist at its centre.
        for (int row = 0; row < SkeletonPartTable::count; ++row) {
            // Row 10 lies at an angle of 5.7, short of a full turn of about 6.28, so the ring does
            // not come round onto its first bones.
            const float angle = 0.57f * static_cast<float>(row);
            const float radius = row == 0 ? 0.0f : 40.0f + 4.0f * row;
            bones.push_back(ItemHandle(bone(SkeletonPartTable::row(row).itemType,
                                            static_cast<std::int32_t>(Waist.x + radius * std::cos(angle)),
                                            static_cast<std::int32_t>(Waist.y + radius * std::sin(angle)))));
        }
    }
    void TearDown() override
    {
        bones.clear();
        SkeletonBoneWorld::get() = saved;
        SkeletonPartTable::resolveNames(nullptr);
        processTable().setRegistrationEnabled(true);
        initProcessTable();
        NpcWorld::TearDown();
    }
    Item* bone(int type, std::int32_t x, std::int32_t y)
    {
        Item* made = make(*map->itemStore(), type, x, y);
        // Solid, so that claiming and releasing a bone can be seen in the flag; shown, because a
        // bone without that flag counts as having left the fast area.
        if (made)
            made->setFlags(made->flags() | Item::flagSolid | Item::flagShown);
        return made;
    }
    // Runs frames until the process ends; the frame count, or -1 past the limit.
    static int runToEnd(SkeletonReform& reform, int limit = 2000)
    {
        // Counts from 1, so callers can take a result above 0 as finished and -1 as stuck.
        for (int n = 1; n <= limit; ++n) {
            reform.run();
            if (reform.hasFlag(Process::FlagTerminated))
                return n;
        }
        return -1;
    }
    // The bone must still exist: the handle is followed without a check.
    bool solid(int row) const { return bones[static_cast<std::size_t>(row)].get()->flags() & Item::flagSolid; }

    SkeletonBoneWorld saved;
    std::vector<ItemHandle> bones;
};

TEST_F(SkeletonReformTest, ItWaitsThenClaimsEveryBoneAndFliesThemIntoANewNpc203Body)
{
    SkeletonReform reform(bones[0].get());
    EXPECT_GE(reform.timer, 15000);
    EXPECT_LE(reform.timer, 30000);
    // At 100 ms a run, 150 falls to 50 and then below zero. The second run only uses up the wait,
    // and the third gathers.
    reform.timer = 150;
    reform.run();
    reform.run();
    EXPECT_FALSE(reform.gathered) << "the timer ran out only now";
    reform.run();
    ASSERT_TRUE(reform.gathered);
    for (int row = 0; row < SkeletonPartTable::count; ++row) {
        EXPECT_EQ(reform.parts[static_cast<std::size_t>(row)].part.get(), bones[static_cast<std::size_t>(row)].get());
        EXPECT_FALSE(solid(row)) << "claimed bones pass through each other";
    }
    // Gathering and assembling take separate runs: this one makes the body, hides it and picks the
    // speed.
    reform.run();
    ASSERT_TRUE(reform.assembling);
    EXPECT_EQ(hidden, 1);
    EXPECT_NE(reform.body.get(), nullptr);
    // The speed is rolled between about 0.0211 and 0.064; the small slack is for float rounding.
    EXPECT_GE(reform.speed, 0.33f * 0.064f - 1e-6f);
    EXPECT_LE(reform.speed, 0.064f + 1e-6f);

    // Phase one: every bone flies to the centre; only there does it turn toward its place.
    bool sawSecondPhase = false;
    for (int n = 0; n < 2000 && !reform.hasFlag(Process::FlagTerminated); ++n) {
        reform.run();
        for (int row = 0; row < SkeletonPartTable::count; ++row) {
            const SkeletonReform::Part& p = reform.parts[static_cast<std::size_t>(row)];
            // The process may have used up its bones in the run just made, so there is no pose
            // left to check.
            if (!p.part.get())
                continue;
            const Pose& now = poses[p.part.getIndex()];
            if (!p.secondPhase) {
                EXPECT_EQ(p.movingTarget, Waist);
                continue;
            }
            sawSecondPhase = true;
            EXPECT_EQ(p.movingTarget, placeOf(row));
            if (distance(now.position, placeOf(row)) < SkeletonReform::arriveDistance) {
                const Quaternion& q = now.orientation;
                const Quaternion& t = p.targetOrientation;
                // A quaternion and its negative are the same turn, so the absolute value of the
                // dot product is compared with 1.
                EXPECT_NEAR(std::fabs(q.w * t.w + q.x * t.x + q.y * t.y + q.z * t.z), 1.0f, 1e-4f)
                    << "a bone has its final turn when it reaches its place, row " << row;
            }
        }
    }
    ASSERT_TRUE(reform.hasFlag(Process::FlagTerminated));
    EXPECT_TRUE(sawSecondPhase);
    for (const ItemHandle& gone : bones)
        EXPECT_EQ(gone.get(), nullptr) << "the bones become the skeleton";
    Item* made = reform.body.get();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->type(), SkeletonReform::reformedNpc);
    EXPECT_TRUE(made->flags() & Item::flagSolid);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], Waist);
}

TEST_F(SkeletonReformTest, AMissingBoneDelaysTheGatheringAndGivesTheClaimedBonesTheirSolidityBack)
{
    // The last row is taken, so the bones before it are present when the gathering fails and their
    // solidity can be checked.
    bones.back().destroy();
    SkeletonReform reform(bones[0].get());
    reform.timer = 0;
    reform.run();
    EXPECT_FALSE(reform.gathered);
    // The failed gathering rolls a new, shorter wait and the process lives on to try again.
    EXPECT_GE(reform.timer, 6000);
    EXPECT_LE(reform.timer, 18000);
    // Stops one row early, since solid() would follow the null handle of the destroyed bone.
    for (int row = 0; row + 1 < SkeletonPartTable::count; ++row)
        EXPECT_TRUE(solid(row)) << row;
    EXPECT_FALSE(reform.hasFlag(Process::FlagTerminated));
}

TEST_F(SkeletonReformTest, ABoneSomeoneHoldsOrOneThatLeavesTheFastAreaEndsTheProcess)
{
    // The first round marks the neck as held before the gathering, the second hides it after.
    // Either way the bones are still claimed, and the next run notices and ends the process. No
    // bone is used up, so both rounds share them.
    for (int leaves = 0; leaves < 2; ++leaves) {
        Item* neck = bones[2].get();
        neck->setProperty(SkeletonReform::busyProperty, leaves ? 0 : 1);
        SkeletonReform reform(bones[0].get());
        reform.timer = 0;
        reform.run();
        ASSERT_TRUE(reform.gathered) << leaves;
        if (leaves)
            neck->setFlags(neck->flags() & ~Item::flagShown);
        reform.run();
        EXPECT_TRUE(reform.hasFlag(Process::FlagTerminated)) << leaves;
        EXPECT_FALSE(reform.assembling) << leaves;
        for (int row = 0; row < SkeletonPartTable::count; ++row)
            EXPECT_TRUE(solid(row)) << "bones lie where they are, solid again; row " << row << " leaves " << leaves;
        // Shown again, so the next round starts with a complete set.
        neck->setFlags(neck->flags() | Item::flagShown);
    }
}

TEST_F(SkeletonReformTest, ABoneWhosePlaceIsTheCentreGoesStraightThere)
{
    rowAtCentre = 4;
    SkeletonReform reform(bones[0].get());
    reform.timer = 0;
    ASSERT_GT(runToEnd(reform), 0);
    ASSERT_EQ(placed.size(), 1u);
    // With row 4 the way from centre to place has zero length. Dividing by it would leave
    // infinities or NaN in the pose, which this looks for.
    for (const auto& [row, pose] : poses) {
        EXPECT_TRUE(std::isfinite(pose.position.x) && std::isfinite(pose.orientation.w)) << row;
    }
}

TEST_F(SkeletonReformTest, AFlightSavedInTheAirFinishesTheSameWayAfterALoad)
{
    SkeletonReform reform(bones[0].get());
    reform.timer = 0;
    // The first run gathers and the second starts the assembly, which leaves ten frames of flight
    // before the save.
    for (int n = 0; n < 12; ++n)
        reform.run();
    ASSERT_TRUE(reform.assembling);
    ASSERT_FALSE(reform.hasFlag(Process::FlagTerminated));
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    ASSERT_EQ(reform.save(file), 1);
    const long size = std::ftell(file);
    std::rewind(file);
    // Built without a bone, so its parts, centre and speed can come only from the record.
    SkeletonReform copy;
    EXPECT_EQ(copy.timer, 0);
    ASSERT_EQ(copy.load(file), 1);
    EXPECT_EQ(copy.speed, reform.speed);
    EXPECT_EQ(copy.centre, reform.centre);
    for (std::size_t n = 0; n < copy.parts.size(); ++n) {
        EXPECT_EQ(copy.parts[n].part.get(), reform.parts[n].part.get());
        EXPECT_EQ(copy.parts[n].secondPhase, reform.parts[n].secondPhase);
        EXPECT_EQ(copy.parts[n].movingTarget, reform.parts[n].movingTarget);
    }
    // 11 parts of 89 bytes and 30 bytes more after the version word.
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    std::rewind(file);
    ASSERT_EQ(std::fread(bytes.data(), 1, bytes.size(), file), bytes.size());
    // The layer after the version word takes 11 * 89 + 30 = 1009 bytes, so the word starts 1013
    // bytes before the end. Its low byte comes first and holds the version, 2.
    const std::size_t version = bytes.size() - (11 * 89 + 30) - 4;
    EXPECT_EQ(bytes[version], 2);

    // Only the loaded copy flies on; the original is not run again, so the one placement and the
    // vanished bones are the copy's work.
    ASSERT_GT(runToEnd(copy), 0);
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_EQ(placed[0], Waist);
    for (const ItemHandle& gone : bones)
        EXPECT_EQ(gone.get(), nullptr);

    // A later version and a short record are refused.
    struct Case {
        std::size_t length;
        unsigned char versionByte;
    };
    // Each case spoils one thing: the first has its full length but version 3, the second keeps
    // version 2 and lacks its last byte.
    for (const Case& c : {Case{bytes.size(), 3}, Case{bytes.size() - 1, 2}}) {
        std::vector<unsigned char> changed(bytes.begin(), bytes.begin() + static_cast<long>(c.length));
        changed[version] = c.versionByte;
        std::FILE* bad = std::tmpfile();
        std::fwrite(changed.data(), 1, changed.size(), bad);
        std::rewind(bad);
        SkeletonReform refused;
        EXPECT_EQ(refused.load(bad), 0) << c.length << " " << int(c.versionByte);
        std::fclose(bad);
    }
    std::fclose(file);
}

TEST_F(SkeletonReformTest, TheWaistBoneEnteringTheFastAreaStartsOneReformingOnly)
{
    // Switched on for this test, because startFor() makes a process that lives in the table, where
    // the second call finds the first still at work.
    processTable().setRegistrationEnabled(true);
    SkeletonReform* first = SkeletonReform::startFor(bones[0].get());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(SkeletonReform::startFor(bones[0].get()), nullptr);
    EXPECT_EQ(first->getItemHandle(0).get(), bones[0].get());
    // Ends the started process while its bones still exist; first must not be used after this.
    processTable().killAll();
}

} // namespace
