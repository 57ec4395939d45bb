// A save and load while the player character jumps: the jump's clip lifts the body by its pelvis,
// and the body loaded mid-jump is lifted as the one saved was.
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "motion/animation/QOAnimCon.h"
#include "motion/movement/QOMovementCon.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "shell/SaveRoundTrip.h"
#include "shell/ScriptedInput.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/AvatarClip.h"
#include "tests/tools/SampleGame.h"
#include "world/Item.h"
#include "world/ItemHandle.h"

namespace jumpsavegame {

bool isJumpClip(std::int32_t clip)
{
    return clip >= 479 && clip <= 481;  // the short, the normal and the long jump
}

class JumpSaveGame : public SampleGame {};

// In the hollow the player character jumps to a spot 150 units ahead (its movement's jumpTo, as the
// jump key asks it for the spot under the pointer); once its jump clip plays, one round trip is made
// at the next frame, and the trip's check of the body's pose (its bones' turns and the pelvis the
// jump lifted) finds nothing changed.
TEST_F(JumpSaveGame, ABodyLoadedMidJumpKeepsItsPelvisWhereTheJumpLiftedIt)
{
    const int rasterizer = std::exchange(gameSettings.gameRasterizer.value, 2);
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "sample-hollow.ini");
    useScript("0 screenshot\n0 wait Screenshot q7-0\n");
    // The seam is on but falls due only once the jump plays.
    const testsupport::ScopedEnvironment every("Q7_SAVE_EVERY", "3600000");
    bool jumped = false;
    bool armed = false;
    bool tripped = false;
    std::int32_t clipAtTrip = -1;
    int framesAfterTrip = 0;
    testsupport::runGameFrames(
        [&](int) {
            const std::int32_t clip = testsupport::avatarClipNow();
            if (!jumped && clip >= 0) {
                if (QOMovementCon* mover = QOMovementCon::controllerOf(ItemHandle(gameApp->getAvatar()))) {
                    const Vector3 from = mover->getPositionRef();
                    jumped = mover->jumpTo(Vector3(from.x, from.y + 150.0f, from.z));
                }
            }
            if (!armed && isJumpClip(clip)) {
                SaveRoundTrip::setInterval(1, ScriptedInput::pacedTime());
                armed = true;
                clipAtTrip = clip;
                return true;
            }
            if (armed && !tripped && SaveRoundTrip::trips() > 0) {
                tripped = true;
                SaveRoundTrip::setInterval(0, 0);
            }
            if (tripped)
                ++framesAfterTrip;
            return framesAfterTrip < 3;
        },
        600, false);
    gameSettings.gameRasterizer.value = rasterizer;
    ASSERT_TRUE(armed) << "the player character did not jump";
    ASSERT_TRUE(tripped) << "no round trip was made while the jump played";
    std::string avatarDifferences;
    for (const std::string& line : SaveRoundTrip::faults())
        if (line.find(" differs: avatar: ") != std::string::npos)
            avatarDifferences += line + "\n";
    EXPECT_EQ(avatarDifferences, "") << "the trip was made while clip " << clipAtTrip << " played";
}

} // namespace jumpsavegame
