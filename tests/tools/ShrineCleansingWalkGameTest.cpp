// The player character's walk to the valor shrine's marker when its cleansing starts: dropped onto
// the slope below the shrine it falls, walks up the bank, slides back down it, treads water in the
// pond and swims to the marker, then kneels. The body plays the clip its movement asks for at each
// of those steps.

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "motion/movement/QOMovementCon.h"
#include "shell/GameApp.h"
#include "shell/GameSettings.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/AvatarClip.h"
#include "tests/tools/SampleGame.h"
#include "world/ItemHandle.h"

namespace shrinecleansingwalkgametest {

class ShrineCleansingWalkGame : public SampleGame {};

// The rune and second piece dropped on the valor shrine's plate start its cleansing, whose walk
// takes the player character from the slope into the pond and out to the marker, where it kneels
// (465) before the mantra's talk. Each clip the movement asked for while the body fell, slid or
// trod water is one the body played: falling (489), sliding back (198), treading water (196).
TEST_F(ShrineCleansingWalkGame, TheBodyFallsSlidesAndTreadsWaterWithTheClipsItsMovementAsksFor)
{
    const int rasterizer = std::exchange(gameSettings.gameRasterizer.value, 2);
    testsupport::writeStartHere(game_, 14, 5000, 12300, 2100, 1200);
    std::snprintf(gameSettings.start.value, sizeof gameSettings.start.value, "%s", "start-here.ini");
    useScript("0 give 4890\n0 give 5288\n0 drop 4890 5020 12410\n0 drop 5288 4985 12410\n"
              "0 wait ritual: shrine stage 0\n0 seen ritual: shrine stage 5\n0 quit\n");
    // For each clip asked for while falling, sliding or treading water: whether the body played it.
    std::map<std::int32_t, bool> asked;
    bool knelt = false;
    testsupport::runGameFrames(
        [&](int) {
            Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
            const QOMovementCon* mover = avatar ? QOMovementCon::controllerOf(ItemHandle(avatar)) : nullptr;
            if (!mover)
                return true;
            const std::int32_t clip = testsupport::avatarClipNow();
            const std::int16_t travel = mover->getTravelType();
            if (travel == QOMovementCon::FALL || travel == QOMovementCon::SLIDE || travel == QOMovementCon::TREADWATER) {
                const std::int32_t wanted = mover->pendingAnimation();
                if (wanted >= 0)
                    asked[wanted] = asked[wanted] || clip == wanted;
            }
            knelt = knelt || clip == 465;
            return true;
        },
        20000);
    gameSettings.gameRasterizer.value = rasterizer;
    for (std::int32_t clip : {489, 198, 196})
        EXPECT_TRUE(asked.count(clip)) << "the walk never asked for clip " << clip;
    for (const auto& [clip, played] : asked)
        EXPECT_TRUE(played) << "clip " << clip << " was asked for but never played";
    EXPECT_TRUE(knelt) << "the player character did not kneel at the marker";
}

} // namespace shrinecleansingwalkgametest
