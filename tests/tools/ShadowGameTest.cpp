// Characters cast shadows in the game on the sample world: a screenshot shows dark pixels on the
// ground under the player character's feet, standing, and under the smith, who has walked away from
// where he stood: there and not where he started.

#include "core/ProcessTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "tests/tools/ScreenshotPicture.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

namespace shadowgame {

class ShadowGame : public SampleGame {};

// The screen point of a world point; false when it lies behind the eye or off the picture.
bool onScreen(WorldView& view, const Picture& picture, const Vector3& point, int& x, int& y)
{
    const Vector3 p = view.projectPoint(point);
    x = static_cast<int>(std::lround(p.x));
    y = static_cast<int>(std::lround(p.z));
    return p.y > 0.0f && x >= 0 && y >= 0 && x < picture.width && y < picture.height;
}

// Brightness (the sum of the channels) of the ground around a character's feet: the points of a
// ring of the radius on the side of the feet toward the eye, where the body cannot hide the ground.
std::vector<int> ringBrightness(WorldView& view, const Picture& picture, const Vector3& feet, const Vector3& eye,
                                float radius)
{
    std::vector<int> sums;
    for (int step = 0; step < 32; ++step) {
        const float angle = static_cast<float>(step) * 6.2831853f / 32.0f;
        const Vector3 offset(std::cos(angle) * radius, std::sin(angle) * radius, 2.0f);
        if (offset.x * (eye.x - feet.x) + offset.y * (eye.y - feet.y) <= 0.0f)
            continue;
        int x = 0, y = 0;
        if (!onScreen(view, picture, feet + offset, x, y))
            continue;
        const auto c = picture.at(x, y);
        sums.push_back(c[0] + c[1] + c[2]);
    }
    return sums;
}

// How many ring points under the feet are darker than 60% of the mean of the ground further out. A
// walker's shadow may be drawn a frame's step away from where its item was read, so a third of
// them dark is enough; bare ground under a standing character's shoes gives well under that.
struct Darkness {
    int dark = 0;
    int points = 0;
    double groundMean = 0.0;
};

Darkness darknessUnder(WorldView& view, const Picture& picture, const Vector3& feet, const Vector3& eye)
{
    Darkness result;
    const std::vector<int> ground = ringBrightness(view, picture, feet, eye, 70.0f);
    for (const int sum : ground)
        result.groundMean += sum;
    if (!ground.empty())
        result.groundMean /= static_cast<double>(ground.size());
    for (const float radius : {12.0f, 16.0f, 20.0f})
        for (const int sum : ringBrightness(view, picture, feet, eye, radius)) {
            ++result.points;
            result.dark += sum < 0.6 * result.groundMean ? 1 : 0;
        }
    return result;
}

TEST_F(ShadowGame, DarkPixelsLieUnderThePlayerCharacterAndUnderAWalkingNpc)
{
    constexpr int smith = 191;
    constexpr float walkDistance = 160.0f;
    // The view looks north over the player character's start and the smith's place at 8:00.
    useScript("0 view 6330 10020 0 -40\n");
    const Vector3 goal(6200.0f, 10300.0f, 0.0f);
    Vector3 avatarFeet, npcFeet, npcStart;
    int walkedAt = 0;
    bool shot = false, read = false;
    Darkness underAvatar, underNpc, whereNpcStood;
    testsupport::runGameFrames([&](int frame) {
        Item* avatar = npcData ? npcData->liveItem(0) : nullptr;
        QOMovementCon* own = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
        Item* item = npcData ? npcData->liveItem(smith) : nullptr;
        QOMovementCon* con = item ? QOMovementCon::controllerOf(ItemHandle(item)) : nullptr;
        if (!own || !con || (!walkedAt && !own->isIdle()))
            return frame < 600;
        if (npcStart == Vector3())
            npcStart = Vector3::fromPosition(item->getWorldPosition());
        // The smith walks west, toward the player character.
        if (!walkedAt) {
            if ((Vector3::fromPosition(item->getWorldPosition()) - npcStart).lengthXY() < walkDistance) {
                if (con->isIdle())
                    con->moveTo(Vector3(goal.x, goal.y, npcStart.z), -1, 0, false);
                return frame < 2000;
            }
            // Where both stand in the frame drawn next, which the next frame's screenshot shows
            // with the camera of then.
            walkedAt = frame;
            avatarFeet = Vector3::fromPosition(avatar->getWorldPosition());
            npcFeet = Vector3::fromPosition(item->getWorldPosition());
            return true;
        }
        shot = gameApp->worldView->takeScreenshot();
        Picture picture;
        read = shot && picture.read(game_.file("q7-0.tga"));
        if (read) {
            WorldView& view = *gameApp->worldView;
            const Vector3 eye = view.eye();
            underAvatar = darknessUnder(view, picture, avatarFeet, eye);
            underNpc = darknessUnder(view, picture, npcFeet, eye);
            whereNpcStood = darknessUnder(view, picture, npcStart, eye);
        }
        return false;
    }, 2400);
    ASSERT_TRUE(walkedAt) << "the smith did not walk " << walkDistance << " units";
    ASSERT_TRUE(shot) << "no screenshot was taken";
    ASSERT_TRUE(read) << "the screenshot could not be read";
    for (const auto& [what, darkness] : {std::pair{"the player character", underAvatar}, std::pair{"the smith", underNpc}}) {
        ASSERT_GE(darkness.points, 8) << what << " stands off the picture";
        EXPECT_GE(darkness.dark * 3, darkness.points)
            << darkness.dark << " of " << darkness.points << " points under " << what
            << "'s feet are dark, against ground of brightness " << darkness.groundMean;
    }
    EXPECT_LE(whereNpcStood.dark * 4, whereNpcStood.points)
        << "the smith's shadow stayed where he started: " << whereNpcStood.dark << " of " << whereNpcStood.points;
}

} // namespace shadowgame
