// The creeper's controller gives its model the swaying idle, so that a clip the creeper plays (a
// bite, a spit) gives way to it at its end and reports that end, which the creeper waits for.

#include "creatures/monsters/CreeperPlantGrowingController.h"
#include "motion/animation/AnimRequest.h"
#include "tests/motion/animation/AnimFixture.h"
#include "tests/motion/movement/MovementFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace creepercontrollertest {

using namespace animtest;

class PlantBody : public movetest::TerrainBody {
public:
    QOAnimCon* animController() const override { return anim; }

    QOAnimCon* anim = nullptr;
};

class CreeperController : public AnimTest {
protected:
    void SetUp() override
    {
        AnimTest::SetUp();
        std::vector<AnimationClip> clips = library();
        clips.push_back(clip(CreeperPlantGrowingController::SwayingIdle, 90, 30, {track(Torso, {key(0, Quaternion())})}));
        files.reset();
        const std::string path = folder.file("anim.flx");
        testsupport::writeWholeFile(path, archiveOf(clips, CreeperPlantGrowingController::SwayingIdle + 1));
        files = std::make_unique<AnimFileManager>(path, false);
    }
};

TEST_F(CreeperController, APlayedClipEndsIntoTheSwayingIdleAndReportsItsEnd)
{
    std::unique_ptr<QOAnimCon> anim = makeController();
    PlantBody body;
    body.anim = anim.get();
    CreeperPlantGrowingController creeper;
    ASSERT_TRUE(creeper.setItem(&body));
    EXPECT_EQ(anim->getIdleAnimation(), CreeperPlantGrowingController::SwayingIdle);

    AnimRequest played = request(Wave);
    played.callbacks[CallbackAnimEnd] = {RecordA, 0, 0};
    ASSERT_TRUE(anim->transitionToAnimation(played));
    for (int frame = 0; frame < 80; ++frame) {
        tickNow += 20;
        anim->run();
    }
    const bool ended = std::any_of(calls.begin(), calls.end(),
                                   [](const Call& c) { return c.entry == RecordA && c.animationId == Wave; });
    EXPECT_TRUE(ended) << "the played clip held its last frame and never reported its end";
}

} // namespace creepercontrollertest
