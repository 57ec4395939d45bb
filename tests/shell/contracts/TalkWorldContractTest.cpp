// What conversations rely on of their TalkWorld, run against the talk rig's hooks and the game's own
// over a started game object.

#include <memory>

#include <gtest/gtest.h>

#include "core/WorldPoint.h"
#include "shell/GameTalkWorld.h"
#include "talk/ConversationProcess.h"
#include "talk/TalkWorld.h"
#include "tests/support/Contract.h"
#include "tests/shell/contracts/StartedGame.h"
#include "tests/support/TalkRig.h"
#include "world/Item.h"

namespace talkworldcontract {

// Every promise reaches the hooks through w, a reference to the one shared TalkWorld, so it sees
// whatever a derived constructor installs after this base is built. The destructor is virtual
// because makeTalk hands subjects out by base pointer.
struct TalkSubject {
    virtual ~TalkSubject() = default;
    const TalkWorld& w = TalkWorld::get();
    // An item standing in the world; the running game (null for the rig).
    Item* item = nullptr;
    contract::StartedGame* game = nullptr;
};

// The rig member is built before the constructor body runs, so the body of character 5 can already
// be asked for there.
struct RigTalk : TalkSubject {
    RigTalk() { item = rig.body(5); }
    TalkRig rig{std::vector<TalkRig::Character>{{5, "Smith"}}};
};

struct GameTalk : TalkSubject {
    GameTalk()
    {
        // Leaving here keeps game and item null and installed_ false: makeTalk then answers null,
        // and the destructor leaves the hooks alone.
        if (!started.started())
            return;
        saved_ = TalkWorld::get();
        // The hooks are emptied after the copy is taken, so one that the game does not install
        // stays empty instead of keeping an earlier owner's.
        TalkWorld::get() = TalkWorld();
        installGameTalkWorld();
        installed_ = true;
        game = &started;
        item = started.place(1, 8300, 8250);
    }
    ~GameTalk() override
    {
        // This body runs before the members are destroyed, so the earlier hooks are back while the
        // started game still lives.
        if (installed_)
            TalkWorld::get() = saved_;
    }
    contract::StartedGame started;

private:
    TalkWorld saved_;
    bool installed_ = false;
};

std::unique_ptr<TalkSubject> makeTalk(contract::Side side)
{
    if (side == contract::Side::StandIn)
        return std::make_unique<RigTalk>();
    auto game = std::make_unique<GameTalk>();
    // A game that did not start or an item that could not be placed gives no subject, so the
    // promises may use both unchecked.
    return game->game && game->item ? std::move(game) : nullptr;
}

void theControlSwitchAnswersThePrevious(TalkSubject& s)
{
    ASSERT_TRUE(s.w.setPlayerControl);
    // The switch is read only by setting it: starting from 1, the three calls must answer 1, 0 and
    // 1, and the last leaves it as found.
    const int before = s.w.setPlayerControl(0);
    EXPECT_EQ(s.w.setPlayerControl(before), 0);
    EXPECT_EQ(s.w.setPlayerControl(before), before);
}

void theBarsModeAndSlotsAnswerThePrevious(TalkSubject& s)
{
    ASSERT_TRUE(s.w.setHudMode);
    ASSERT_TRUE(s.w.setHudSlots);
    const int mode = s.w.setHudMode(2);
    EXPECT_EQ(s.w.setHudMode(mode), 2);
    EXPECT_EQ(s.w.setHudMode(mode), mode);
    // The slots follow only when the bar has slots to show; the answer is the switch as it stood.
    const std::uint8_t slots = s.w.setHudSlots(0);
    // This answer goes unchecked: it is 0 if the switch took the 0, the old value if not.
    s.w.setHudSlots(slots);
    EXPECT_EQ(s.w.setHudSlots(slots), slots);
}

void theCursorSetIsTheCursorRead(TalkSubject& s)
{
    if (!s.w.setCursorPosition || !s.w.cursorPosition)
        GTEST_SKIP() << "the rig has no pointer: a talk's cursor calls do nothing there";
    s.w.setCursorPosition(123, 45);
    // Starting from 0, with two different numbers expected, a coordinate left unwritten or swapped
    // fails.
    int x = 0;
    int y = 0;
    s.w.cursorPosition(x, y);
    EXPECT_EQ(x, 123);
    EXPECT_EQ(y, 45);
}

void theActiveConversationSetIsTheOneRead(TalkSubject& s)
{
    if (!s.w.setActiveConversation || !s.w.activeConversation)
        GTEST_SKIP() << "the rig keeps no active conversation";
    // Only the address is kept: no conversation is needed behind it.
    static char marker;
    auto* talk = reinterpret_cast<ConversationProcess*>(&marker);
    s.w.setActiveConversation(talk);
    EXPECT_EQ(s.w.activeConversation(), talk);
    // Cleared before the case ends, since the address set above has no conversation behind it and
    // must not be followed.
    s.w.setActiveConversation(nullptr);
    EXPECT_EQ(s.w.activeConversation(), nullptr);
}

void aScriptedCameraRunsUntilFinished(TalkSubject& s)
{
    ASSERT_TRUE(s.w.startScriptedCamera);
    ASSERT_TRUE(s.w.scriptedCameraRunning);
    ASSERT_TRUE(s.w.finishScriptedCamera);
    ASSERT_FALSE(s.w.scriptedCameraRunning());
    // No frame runs between these calls, so the start and the finish must each show at once.
    s.w.startScriptedCamera(Vector3(8200.0f, 8200.0f, 700.0f), 1.0f, -0.5f, 300.0f, 2000, 0);
    EXPECT_TRUE(s.w.scriptedCameraRunning());
    s.w.finishScriptedCamera();
    EXPECT_FALSE(s.w.scriptedCameraRunning());
}

void nearbyPointsNeedNoWrap(TalkSubject& s)
{
    const Vector3 a(8192.0f, 8192.0f, 0.0f);
    const Vector3 b(8892.0f, 7892.0f, 50.0f);
    // The difference runs from a to b: 8892 - 8192 = 700 and 7892 - 8192 = -300.
    const Vector3 d = s.w.delta(a, b);
    EXPECT_EQ(d.x, 700.0f);
    EXPECT_EQ(d.y, -300.0f);
}

void anItemStandsWhereItsRecordSays(TalkSubject& s)
{
    ASSERT_NE(s.item, nullptr);
    const WorldPoint at = s.item->getWorldPosition();
    const Vector3 p = s.w.position(s.item);
    EXPECT_EQ(p.x, static_cast<float>(at.x));
    EXPECT_EQ(p.y, static_cast<float>(at.y));
}

// A promise runs only if it has a row here.
const contract::Promise<TalkSubject> promises[] = {
    {"TheControlSwitchAnswersThePrevious", theControlSwitchAnswersThePrevious},
    {"TheBarsModeAndSlotsAnswerThePrevious", theBarsModeAndSlotsAnswerThePrevious},
    {"TheCursorSetIsTheCursorRead", theCursorSetIsTheCursorRead},
    {"TheActiveConversationSetIsTheOneRead", theActiveConversationSetIsTheOneRead},
    {"AScriptedCameraRunsUntilFinished", aScriptedCameraRunsUntilFinished},
    {"NearbyPointsNeedNoWrap", nearbyPointsNeedNoWrap},
    {"AnItemStandsWhereItsRecordSays", anItemStandsWhereItsRecordSays},
};

CONTRACT_CASES(TalkWorldContract, TalkSubject, promises, makeTalk);

} // namespace talkworldcontract
