// The look a talk asks of the player character in the game on the sample world: its head turns to
// a speaker standing near and stays turned, however many frames pass, until the talk ends the look.

#include "npc/NPCDataManager.h"
#include "shell/GameApp.h"
#include "shell/ScriptTargets.h"
#include "talk/TalkWorld.h"
#include "tests/support/GameRunner.h"
#include "tests/tools/SampleGame.h"
#include "usecode/HeadTurnProcess.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <gtest/gtest.h>

namespace {

class TalkLookGame : public SampleGame {};

// The first character other than the player character whose body is in the fast area.
Item* characterNearby()
{
    const TalkWorld& talk = TalkWorld::get();
    for (int npc = 1; npc < NPCDataManager::npcCount; ++npc)
        if (Item* body = npcData->liveItem(npc); talk.fast(body))
            return body;
    return nullptr;
}

bool looking(Item* looker)
{
    return findItemProcess(looker, HeadTurnProcess::type) != nullptr;
}

TEST_F(TalkLookGame, ThePlayerCharactersLookAtASpeakerLastsUntilTheTalkEndsIt)
{
    enum { Start, Looking, Ended } phase = Start;
    constexpr int LookFrames = 60;
    bool started = false;
    int framesLooking = 0;
    bool endedByTheTalk = false;
    testsupport::runGameFrames(
        [&](int frame) {
            Item* avatar = gameApp ? gameApp->getAvatar() : nullptr;
            if (!ScriptTargets::playerInWorld() || !npcData || !avatar)
                return frame < 2000;
            const TalkWorld& talk = TalkWorld::get();
            switch (phase) {
            case Start: {
                Item* speaker = characterNearby();
                if (!speaker)
                    return frame < 2000;
                talk.lookAtItem(avatar, speaker);
                started = looking(avatar);
                phase = Looking;
                return started;
            }
            case Looking:
                if (!looking(avatar))
                    return false;
                if (++framesLooking < LookFrames)
                    return true;
                talk.endLookAt(avatar);
                endedByTheTalk = !looking(avatar);
                phase = Ended;
                return false;
            default:
                return false;
            }
        },
        3000);
    ASSERT_TRUE(started) << "the look never began";
    EXPECT_EQ(framesLooking, LookFrames) << "the head turned back before the talk ended the look";
    EXPECT_TRUE(endedByTheTalk);
}

} // namespace
