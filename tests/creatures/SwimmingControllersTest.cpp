// The swimmers' stride clips take their travel speed at once while the clip itself still blends in
// over the usual 150 ms; a clip outside a swimmer's stride table ramps its speed over that blend.

#include "creatures/swimming/FishControllers.h"
#include "creatures/swimming/SerpentControllers.h"
#include "tests/motion/animation/AnimFixture.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace swimmingcontrollerstest {

using namespace animtest;

class SwimmerBody : public movetest::TerrainBody {
public:
    QOAnimCon* animController() const override { return anim; }

    QOAnimCon* anim = nullptr;
};

class SwimmingControllers : public AnimTest {
protected:
    static constexpr std::int32_t SwimClips[] = {193, 358, 359, 944, 945, 1000, 1001};

    void SetUp() override
    {
        AnimTest::SetUp();
        std::vector<AnimationClip> clips = library();
        const Quaternion none;
        for (std::int32_t id : SwimClips)
            clips.push_back(clip(id, 60, 30, {track(Torso, {key(0, none)}), track(LeftThigh, {key(0, none)})}));
        files.reset();
        const std::string path = folder.file("anim.flx");
        testsupport::writeWholeFile(path, archiveOf(clips, 1002));
        files = std::make_unique<AnimFileManager>(path, false);
        QOMovementCon::setTickSource(&movetest::injectedTick);

        body.blocks = {{-5000, -5000, 5000, 5000, 0.0f}};
        body.pool[0] = body.pool[1] = -5000.0f;
        body.pool[2] = body.pool[3] = 5000.0f;
        body.water = 3000.0f;
        body.start = Vector3(0, 0, 1500);
    }
    void TearDown() override
    {
        QOMovementCon::setTickSource(nullptr);
        AnimTest::TearDown();
    }

    // One frame of ms for the movement controller and then the model's animation controller.
    void frame(QOMovementCon& con, QOAnimCon& anim, std::uint32_t ms = 20)
    {
        movetest::runFrames(con, 1, ms);
        tickNow += ms;
        anim.run();
    }

    SwimmerBody body;
};

TEST_F(SwimmingControllers, AStrideClipTakesItsSpeedAtOnceWhileTheClipStillBlends)
{
    struct Case {
        const char* name;
        std::function<std::unique_ptr<QOMovementCon>()> make;
        std::int32_t clip;   // a forward clip other than the idle one
        float speed;         // of its stride, units a second
        bool atOnce;         // false: the speed ramps over the clip's blend
    } cases[] = {
        {"fish school", [] { return std::make_unique<FishSchoolMovementController>(); }, 358, 256.0f / 1.6f, true},
        {"predatory fish", [] { return std::make_unique<PredatoryFishMovementController>(); }, 944,
         268.8f / 0.6666667f, true},
        {"sea serpent", [] { return std::make_unique<SeaSerpentMovementController>(); }, 1000, 160.0f / 1.6666666f,
         true},
        // A clip outside the table keeps the base's stride and ramp.
        {"fish school off its table", [] { return std::make_unique<FishSchoolMovementController>(); }, 193,
         57.6f / 0.5f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QOAnimCon> anim = makeController();
        body.anim = anim.get();
        std::unique_ptr<QOMovementCon> con = c.make();
        ASSERT_TRUE(con->setItem(&body));
        ASSERT_EQ(con->getTravelType(), QOMovementCon::SWIM);
        for (int n = 0; n < 20; ++n)   // settle into the idle clip
            frame(*con, *anim);

        ASSERT_TRUE(con->moveForward(c.clip, 0));
        frame(*con, *anim);   // the step starts and chooses the clip
        ASSERT_EQ(con->pendingAnimation(), c.clip);
        EXPECT_FLOAT_EQ(con->targetSpeed(), c.speed);
        const float before = con->currentSpeed();
        frame(*con, *anim);   // the clip is played and the first 20 ms of the step are taken

        ASSERT_EQ(con->currentAnimation(), c.clip);
        const AnimPlayState* playing = anim->findPlayState(c.clip);
        ASSERT_NE(playing, nullptr);
        EXPECT_EQ(playing->rotationLength, 150);
        EXPECT_EQ(playing->translationLength, 150);
        EXPECT_GT(playing->rotationWeight, 0.0f);
        EXPECT_LT(playing->rotationWeight, 1.0f) << "the clip no longer blends in";
        if (c.atOnce)
            EXPECT_FLOAT_EQ(con->currentSpeed(), c.speed) << "the speed ramped instead of being taken at once";
        else
            EXPECT_NEAR(con->currentSpeed(), before + (c.speed - before) * 20.0f / 150.0f, 0.01f);
        body.anim = nullptr;
    }
}

} // namespace swimmingcontrollerstest
