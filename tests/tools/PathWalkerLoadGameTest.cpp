// The avatar's path walker across the game's own save and load: right after the load, before the
// body has moved, the walker measures the body as before and a floor probe at a point away from it
// reads the floor there, not under the body (the first thing a walk loaded in its search does).
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "npc/CollisionPathWalker.h"
#include "npc/NPCRecord.h"
#include "shell/SaveRoundTrip.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"

namespace pathwalkerloadgame {

// What the walker answers at one moment.
struct WalkerView {
    bool present = false;
    float shapeRadius = 0.0f;
    float reachRadius = 0.0f;
    bool probed = false;
    float floor = 0.0f;
};

WalkerView viewAt(const Vector3& point)
{
    WalkerView view;
    CollisionPathWalker walker(0);
    view.present = walker.present();
    if (!view.present)
        return view;
    view.shapeRadius = walker.shapeRadius();
    view.reachRadius = walker.reachRadius();
    float slope = 0.0f;
    view.probed = walker.probe(point, view.shapeRadius, view.floor, slope);
    return view;
}

class PathWalkerLoadGame : public SampleGame {};

TEST_F(PathWalkerLoadGame, AfterALoadTheWalkerMeasuresTheBodyAndProbesAtItsPoint)
{
    startAtNewGamePlace(1200);
    useScript("0 wait save: round trip 1 at\n0 quit\n");
    const testsupport::ScopedEnvironment every("Q7_SAVE_EVERY", "3000");
    // Of points 150 units around the avatar, the one whose floor lies furthest from the floor under it.
    Vector3 point;
    WalkerView before, under, loaded;
    SaveRoundTrip::setAfterLoad([&](int trip) {
        if (trip == 1)
            loaded = viewAt(point);
    });
    testsupport::runGameFrames(
        [&](int) {
            const NPCRecord* avatar = getNpcRecord(0);
            if (SaveRoundTrip::trips() > 0 || !avatar)
                return true;
            const Vector3 at(static_cast<float>(avatar->positionX), static_cast<float>(avatar->positionY),
                             static_cast<float>(avatar->positionZ));
            under = viewAt(at);
            if (!under.probed)
                return true;
            float apart = -1.0f;
            for (int i = 0; i < 8; ++i) {
                const float angle = static_cast<float>(i) * 0.785398f;
                const Vector3 p = at + Vector3(150.0f * std::cos(angle), 150.0f * std::sin(angle), 0.0f);
                const WalkerView there = viewAt(p);
                if (there.probed && std::fabs(there.floor - under.floor) > apart) {
                    apart = std::fabs(there.floor - under.floor);
                    point = p;
                    before = there;
                }
            }
            return true;
        },
        20000, false);
    SaveRoundTrip::setAfterLoad(nullptr);

    ASSERT_TRUE(before.probed && loaded.present);
    ASSERT_GT(std::fabs(before.floor - under.floor), 2.0f) << "the floor at the point tells it from the body's";
    EXPECT_GT(before.shapeRadius, 0.0f);
    EXPECT_EQ(loaded.shapeRadius, before.shapeRadius);
    EXPECT_EQ(loaded.reachRadius, before.reachRadius);
    ASSERT_TRUE(loaded.probed);
    EXPECT_NEAR(loaded.floor, before.floor, 0.5f) << "the floor under the body is " << under.floor;
}

} // namespace pathwalkerloadgame
