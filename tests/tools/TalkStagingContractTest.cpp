// What a staged conversation relies on of its TalkWorld between the player character and the
// speaker, checked on the talk rig and on the hooks the game installs, in the contract's game: the
// player character's look at the speaker lasts until the talk ends it, a speaker's speech plays
// on that speaker until stopped, and the staged camera mode is the view's.

#include <map>
#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "npc/NPCDataManager.h"
#include "scene/WorldView.h"
#include "shell/GameApp.h"
#include "talk/TalkWorld.h"
#include "tests/support/Contract.h"
#include "tests/support/TalkRig.h"
#include "tests/tools/ContractGame.h"
#include "usecode/HeadTurnProcess.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

namespace talkstagingcontract {

// A speech sample the sample sounds give (a greeting).
constexpr int Greeting = 1;

// The player character and a speaker in the fast area, with what the talk's hooks did to them.
struct TalkStage {
    virtual ~TalkStage() = default;
    // The looker's target while it looks without an end of its own; null otherwise.
    virtual Item* lookingAt(Item* looker) const = 0;
    virtual int viewCameraMode() const = 0;

    const TalkWorld& w = TalkWorld::get();
    Item* avatar = nullptr;
    Item* speaker = nullptr;
};

struct RigStage : TalkStage {
    RigStage()
    {
        rig.speechSamples = true;
        avatar = rig.body(0);
        speaker = rig.body(5);
    }
    Item* lookingAt(Item* looker) const override
    {
        const auto look = rig.looks.find(looker);
        return look == rig.looks.end() ? nullptr : look->second;
    }
    int viewCameraMode() const override { return rig.cameraMode; }

    TalkRig rig{std::vector<TalkRig::Character>{{5, "Smith"}}};
};

struct GameStage : TalkStage {
    GameStage()
    {
        avatar = gameApp ? gameApp->getAvatar() : nullptr;
        for (int npc = 1; npc < NPCDataManager::npcCount && !speaker; ++npc)
            if (Item* body = npcData->liveItem(npc); w.fast(body))
                speaker = body;
    }
    Item* lookingAt(Item* looker) const override
    {
        const auto* look = static_cast<const HeadTurnProcess*>(findItemProcess(looker, HeadTurnProcess::type));
        return look && look->duration() == HeadTurnProcess::untilEnded ? look->target().get() : nullptr;
    }
    int viewCameraMode() const override { return gameApp->worldView->cameraMode(); }
};

void aLookAtTheSpeakerLastsUntilTheTalkEndsIt(TalkStage& s)
{
    ASSERT_TRUE(s.w.lookAtItem && s.w.endLookAt);
    ASSERT_EQ(s.lookingAt(s.avatar), nullptr);
    s.w.lookAtItem(s.avatar, s.speaker);
    EXPECT_EQ(s.lookingAt(s.avatar), s.speaker) << "the look has an end of its own, or another target";
    s.w.endLookAt(s.speaker);
    EXPECT_EQ(s.lookingAt(s.avatar), s.speaker) << "ending another's look ended this one";
    s.w.endLookAt(s.avatar);
    EXPECT_EQ(s.lookingAt(s.avatar), nullptr);
}

void speechPlaysOnItsSpeakerUntilStopped(TalkStage& s)
{
    ASSERT_TRUE(s.w.hasSpeechSample && s.w.playSpeech && s.w.speechPlaying && s.w.stopSpeech);
    ASSERT_TRUE(s.w.hasSpeechSample(Greeting));
    EXPECT_FALSE(s.w.speechPlaying(s.speaker));
    s.w.playSpeech(s.speaker, Greeting, 100);
    EXPECT_TRUE(s.w.speechPlaying(s.speaker));
    EXPECT_FALSE(s.w.speechPlaying(s.avatar)) << "only the speaker speaks";
    s.w.stopSpeech(s.speaker);
    EXPECT_FALSE(s.w.speechPlaying(s.speaker));
}

void theStagedCameraModeIsTheViews(TalkStage& s)
{
    ASSERT_TRUE(s.w.setCameraMode);
    const int before = s.viewCameraMode();
    for (const int mode : {2, 1, 2}) {
        s.w.setCameraMode(mode);
        EXPECT_EQ(s.viewCameraMode(), mode);
    }
    s.w.setCameraMode(before);
}

const contract::Promise<TalkStage> promises[] = {
    {"ALookAtTheSpeakerLastsUntilTheTalkEndsIt", aLookAtTheSpeakerLastsUntilTheTalkEndsIt},
    {"SpeechPlaysOnItsSpeakerUntilStopped", speechPlaysOnItsSpeakerUntilStopped},
    {"TheStagedCameraModeIsTheViews", theStagedCameraModeIsTheViews},
};

class TalkStagingContract : public ::testing::TestWithParam<contract::Case<TalkStage>> {};

TEST_P(TalkStagingContract, Holds)
{
    contract::runCase(GetParam(), [](contract::Side side, const contract::Promise<TalkStage>::Check& check) {
        if (side == contract::Side::StandIn) {
            RigStage stage;
            check(stage);
            return;
        }
        testsupport::runContractGame([&] {
            GameStage stage;
            ASSERT_NE(stage.avatar, nullptr);
            ASSERT_NE(stage.speaker, nullptr) << "no character in the fast area";
            check(stage);
        }, testsupport::ContractSounds::Sample);
    });
}

INSTANTIATE_TEST_SUITE_P(Promises, TalkStagingContract, ::testing::ValuesIn(contract::cases(promises)),
                         contract::CaseName());

} // namespace talkstagingcontract
