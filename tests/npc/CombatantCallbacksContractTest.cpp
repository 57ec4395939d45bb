// What a combatant hears through its persistent callbacks, written once and run against the hand
// calls the creature tests make (the stand-in) and the game's own route: a movement controller's
// steps and the frame-callback entries the combatant callbacks fill.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/ProcessTable.h"
#include "motion/animation/FrameCallbackTable.h"
#include "motion/movement/QOMovementCon.h"
#include "npc/CombatSystem.h"
#include "npc/Combatant.h"
#include "npc/CombatantCallbacks.h"
#include "npc/NPCDataManager.h"
#include "npc/NPCRecord.h"
#include "npc/NewPathfinder.h"
#include "npc/PathRequest.h"
#include "tests/motion/movement/MovementFixture.h"
#include "tests/support/Contract.h"
#include "tests/support/NpcWorldBase.h"
#include "tests/support/TypeFileWriter.h"
#include "world/Item.h"
#include "world/ItemHandle.h"
#include "world/Type.h"

namespace callbackscontract {

// One number serves as the NPC's index, the Listener's number, the item type the controller lookup
// in GameRoute matches, and the first value of an expected collision.
constexpr int Npc = 40;
// The step cases write this travel type as a literal 0 in their expected text ("moveDone 0 ..."),
// so they hold only while WALK is 0.
constexpr int Walk = QOMovementCon::WALK;

// Notes every callback it hears.
struct Listener : Combatant {
    using Combatant::Combatant;
    void onMoveDone(int travelType, int movement, int failed) override
    {
        heard.push_back("moveDone " + std::to_string(travelType) + " " + std::to_string(movement) + " " +
                        std::to_string(failed));
    }
    void onMoveCollision(int value1, int value2) override
    {
        heard.push_back("collision " + std::to_string(value1) + " " + std::to_string(value2));
    }
    void onAnimContact(int animation, int marker) override
    {
        heard.push_back("contact " + std::to_string(animation) + " " + std::to_string(marker));
    }
    void onAnimLoop(int animation, int marker) override
    {
        heard.push_back("loop " + std::to_string(animation) + " " + std::to_string(marker));
    }
    void onAnimEnd(int animation) override { heard.push_back("end " + std::to_string(animation)); }
    void onCastDone(int status, int value) override
    {
        heard.push_back("cast " + std::to_string(status) + " " + std::to_string(value));
    }
    void onEffectDone(int status, int value) override
    {
        heard.push_back("effect " + std::to_string(status) + " " + std::to_string(value));
    }
    // Unlike the other overrides here, which just note the call, this one goes on to the base
    // class, so the combatant's own attack bookkeeping still runs.
    void resetAttacks(bool count) override
    {
        heard.push_back(std::string("attacks ") + (count ? "counted" : "restarted"));
        Combatant::resetAttacks(count);
    }
    // Kept in order of arrival. The cases compare the whole vector, so a missing, extra or
    // misplaced callback fails them.
    std::vector<std::string> heard;
};

// A body for the game's controller: the listener's item on a floor walled in on all four sides
// (blocked) or open.
class Body : public movetest::TerrainBody {
public:
    ItemHandle handle() const override { return ItemHandle(item); }
    // Borrowed, not owned. GameRoute sets it before it binds this body to the controller, because
    // handle() builds its answer from it.
    Item* item = nullptr;
};

// The listener in a world of its own, and the events the cases send it.
class CallbackSubject {
public:
    // Each early return leaves listener null, which ready() reports and makeSubject turns into a
    // null subject. The types file has to be written before Type::init reads it.
    CallbackSubject() : world_(5, 6)
    {
        testsupport::writeTypesFile(world_.folder.file("types.dat"), testsupport::selfBasedTypes(1000));
        if (!Type::init(world_.folder.file("types.dat")))
            return;
        world_.openWorld();
        npcs_ = std::make_unique<NPCDataManager>();
        if (!world_.placeNpc(Npc, 2000, 3000, 0))
            return;
        npcs_->onMapLoaded(*world_.map);
        // combat_ takes over the new Listener; the pointer kept here is borrowed and must not be
        // used once combat_ has been reset.
        listener = static_cast<Listener*>(combat_.adoptCombatant(new Listener(Npc)));
    }
    // Takes the world down in roughly the reverse of the order it was built: combatants,
    // processes, NPC data, then world and types. A derived destructor and its members, such as the
    // route's controller, have already gone by this point.
    virtual ~CallbackSubject()
    {
        combat_.reset();
        // Also ends the walk that the attack case creates with a bare new and never deletes
        // itself.
        killAllProcesses();
        npcs_.reset();
        resetNpcTable();
        world_.closeWorld();
        Type::shutdown();
    }
    // A subject stands for program-wide state (the types, the NPC table) that its destructor
    // clears, so two copies would clear it twice.
    CallbackSubject(const CallbackSubject&) = delete;
    CallbackSubject& operator=(const CallbackSubject&) = delete;

    bool ready() const { return listener && body(); }
    // Asked anew at each call instead of being cached, and null while the constructor has not yet
    // made npcs_.
    Item* body() const { return npcs_ ? npcs_->liveItem(Npc) : nullptr; }

    // A step of the movement (FORWARD to RIGHT) under the travel type ended, blocked or done.
    virtual void endStep(int travelType, int movement, bool blocked) = 0;
    // Markers and the end of the animation: contact (value: the marker's parameter), loop
    // (value: the marker's time).
    virtual void markContact(int animation, int value) = 0;
    virtual void markLoop(int animation, int value) = 0;
    virtual void endAnimation(int animation) = 0;
    // A spell or an effect started for the combatant ended; a cast whose body is gone by then.
    virtual void endCast(int status, int value, bool bodyGone) = 0;
    virtual void endEffect(int status, int value) = 0;
    // An attack move ended (entry 12, as an animation and as a walk).
    virtual void endAttackAnimation() = 0;
    virtual void endAttackWalk() = 0;

    // Null means the setup failed: the base constructor returned early, or GameRoute could not
    // bind its controller.
    Listener* listener = nullptr;

protected:
    NpcWorldBase world_;
    std::unique_ptr<NPCDataManager> npcs_;
    CombatSystem combat_;
};

// The creature tests' hand calls.
class HandCalls : public CallbackSubject {
public:
    // A blocked step gives two calls, collision first: walking LEFT yields "collision 40 0", then
    // a moveDone whose last number is 1. An open step gives just the moveDone, ending in 0.
    void endStep(int travelType, int movement, bool blocked) override
    {
        if (blocked)
            listener->onMoveCollision(Npc, 0);
        listener->onMoveDone(travelType, movement, blocked ? 1 : 0);
    }
    void markContact(int animation, int value) override { listener->onAnimContact(animation, value); }
    void markLoop(int animation, int value) override { listener->onAnimLoop(animation, value); }
    void endAnimation(int animation) override { listener->onAnimEnd(animation); }
    void endCast(int status, int value, bool bodyGone) override
    {
        // By hand, a vanished body is simply silence; the game's route has to arrive at the same
        // silence from a handle whose item was destroyed.
        if (!bodyGone)
            listener->onCastDone(status, value);
    }
    void endEffect(int status, int value) override { listener->onEffectDone(status, value); }
    void endAttackAnimation() override
    {
        // The argument comes from the NPC's record: with TravelEnded set the attack is noted as
        // "counted", otherwise as "restarted".
        listener->resetAttacks((listener->record().flags & NPCFlag::TravelEnded) != 0);
    }
    void endAttackWalk() override { endAttackAnimation(); }
};

// Kept at namespace scope because the lookup lambda captures nothing and so cannot reach a member.
// It does not own the controller, and it serves one GameRoute at a time.
QOMovementCon* stepping = nullptr;

// The game's route: the combatant callbacks registered, a controller of the game bound to the
// body, and the frame-callback entries called as animations, spells and effects call them.
class GameRoute : public CallbackSubject {
public:
    GameRoute()
    {
        registerCombatantCallbacks();
        // The base constructor may have given up, leaving no body to bind. The destructor copes
        // with that, since it merely clears the hooks and the pointer.
        if (!ready())
            return;
        // Registration is off while the controller is built, so that the unique_ptr alone owns it
        // and killAllProcesses has no claim on it. The previous setting is put back, whatever it
        // was.
        const bool registering = processTable().isRegistrationEnabled();
        processTable().setRegistrationEnabled(false);
        controller_ = std::make_unique<QOMovementCon>();
        processTable().setRegistrationEnabled(registering);
        body_.item = body();
        // The same point where the base constructor placed the NPC; the walls in endStep are laid
        // out around it.
        body_.start = Vector3(2000.0f, 3000.0f, 0.0f);
        // Clearing the listener makes ready() false, so makeSubject discards this subject instead
        // of running cases on an unbound controller.
        if (!controller_->setItem(&body_))
            listener = nullptr;
        stepping = controller_.get();
        QOMovementCon::setTickSource(&movetest::injectedTick);
        QOMovementCon::setControllerLookup([](const ItemHandle& item) -> QOMovementCon* {
            return item.get() && item.get()->type() == Npc ? stepping : nullptr;
        });
        // Done last, when the lookup can already answer with this controller.
        if (listener)
            listener->armControllerCallbacks();
    }
    ~GameRoute() override
    {
        // These hooks are static and outlive the subject. They are cleared here because
        // controller_ is destroyed right after this body, and a later lookup would otherwise
        // return a dangling pointer.
        QOMovementCon::setControllerLookup(nullptr);
        QOMovementCon::setTickSource(nullptr);
        stepping = nullptr;
    }
    void endStep(int travelType, int movement, bool blocked) override
    {
        // Walls from an earlier blocked step would still stand, since one subject takes several
        // steps in a case.
        body_.blocks.clear();
        // Four boxes leave a gap from 1999 to 2001 in x and from 2999 to 3001 in y around the body
        // at (2000, 3000), so a step in any of the four directions soon meets a wall.
        if (blocked)
            body_.blocks = {{0, 0, 1999, 6000, 300}, {2001, 0, 6000, 6000, 300},
                            {0, 0, 6000, 2999, 300}, {0, 3001, 6000, 6000, 300}};
        controller_->setTravelType(static_cast<std::int16_t>(travelType), true);
        const int run = travelType == QOMovementCon::RUN ? 1 : 0;
        switch (movement) {
        case QOMovementCon::FORWARD:
            controller_->moveForward(-1, run);
            break;
        case QOMovementCon::BACKWARD:
            controller_->moveBackward(-1, run);
            break;
        case QOMovementCon::LEFT:
            controller_->moveLeft(-1, run);
            break;
        default:
            controller_->moveRight(-1, run);
            break;
        }
        // The cases read what was heard as soon as endStep returns, so the step has to end within
        // this run.
        movetest::runFrames(*controller_, 100);
    }
    void markContact(int animation, int value) override { FrameCallbackTable::animation(13)(animation, value, ItemHandle(body()), 0, 0); }
    void markLoop(int animation, int value) override { FrameCallbackTable::animation(14)(animation, value, ItemHandle(body()), 0, 0); }
    // The end role: (animation, first, item, second, 0).
    void endAnimation(int animation) override { FrameCallbackTable::animation(15)(animation, 0, ItemHandle(body()), 0, 0); }
    void endCast(int status, int value, bool bodyGone) override
    {
        // The handle is taken while the body still exists and its item destroyed afterwards, so
        // the entry receives a handle that has outlived its item.
        ItemHandle item(body());
        if (bodyGone)
            item.destroy();
        FrameCallbackTable::animation(16)(status, value, item, 0, 0);
    }
    void endEffect(int status, int value) override { FrameCallbackTable::animation(30)(status, value, ItemHandle(body()), 0, 0); }
    void endAttackAnimation() override { FrameCallbackTable::animation(12)(0, 0, ItemHandle(body()), 0, 0); }
    // Entry 12 holds a separate function for a walk that ends; it has to lead to the same
    // resetAttacks as the animation function above.
    void endAttackWalk() override { FrameCallbackTable::get(12).walkDone(ItemHandle(body())); }

private:
    std::unique_ptr<QOMovementCon> controller_;
    Body body_;
};

std::unique_ptr<CallbackSubject> makeSubject(contract::Side side)
{
    std::unique_ptr<CallbackSubject> subject;
    if (side == contract::Side::StandIn)
        subject = std::make_unique<HandCalls>();
    else
        subject = std::make_unique<GameRoute>();
    // A subject that is not ready is destroyed on return, which also takes its half-built world
    // down.
    return subject->ready() ? std::move(subject) : nullptr;
}

using Heard = std::vector<std::string>;

void aStepThatWentThroughReportsItsTravelTypeMovementAnd0(CallbackSubject& s)
{
    using C = QOMovementCon;
    for (int movement : {C::FORWARD, C::BACKWARD, C::LEFT, C::RIGHT}) {
        // The subject is shared by all turns of the loop, so each comparison must start from an
        // empty list.
        s.listener->heard.clear();
        s.endStep(Walk, movement, false);
        EXPECT_EQ(s.listener->heard, (Heard{"moveDone 0 " + std::to_string(movement) + " 0"})) << movement;
    }
}

void aBlockedStepReports1AfterItsCollisionNamingTheNpc(CallbackSubject& s)
{
    using C = QOMovementCon;
    for (int movement : {C::BACKWARD, C::LEFT}) {
        s.listener->heard.clear();
        s.endStep(Walk, movement, true);
        EXPECT_EQ(s.listener->heard,
                  (Heard{"collision " + std::to_string(Npc) + " 0", "moveDone 0 " + std::to_string(movement) + " 1"}))
            << movement;
    }
}

void markersReportTheirAnimationAndValue(CallbackSubject& s)
{
    s.markContact(1064, 99);
    s.markLoop(857, 420);
    EXPECT_EQ(s.listener->heard, (Heard{"contact 1064 99", "loop 857 420"}));
}

void anAnimationsEndReportsTheAnimation(CallbackSubject& s)
{
    s.endAnimation(1072);
    EXPECT_EQ(s.listener->heard, (Heard{"end 1072"}));
}

void aCastsEndReachesOnlyTheCombatantOfALiveBody(CallbackSubject& s)
{
    s.endEffect(1004, 3);
    s.endCast(2, 5, false);
    // Has to stay last: on the game's route it destroys the body that the calls before it need.
    // Its value 6 must not show up among the notes.
    s.endCast(2, 6, true);
    EXPECT_EQ(s.listener->heard, (Heard{"effect 1004 3", "cast 2 5"}));
}

void anAttacksEndCountsOneMoreAttackOnlyOnceTheTravelEnded(CallbackSubject& s)
{
    // With the flag clear, the first attack's end must be noted as "restarted"; a flag already set
    // would make both ends "counted" and prove nothing about the change.
    ASSERT_EQ(s.listener->record().flags & NPCFlag::TravelEnded, 0u) << "a placed NPC has walked nowhere";
    s.endAttackAnimation();
    // A walk the NPC cannot start (its body has no collision object here) fails, ending its travel;
    // the process table owns the walk.
    PathRequest request;
    request.npc = Npc;
    request.goalX = 2600.0f;
    request.goalY = 3000.0f;
    // The walk has to fail inside its constructor, as its state is read at once and no frame is
    // run in between.
    ASSERT_EQ((new NewPathfinder(request))->state(), NewPathfinder::Failed);
    ASSERT_NE(s.listener->record().flags & NPCFlag::TravelEnded, 0u);
    s.endAttackWalk();
    EXPECT_EQ(s.listener->heard, (Heard{"attacks restarted", "attacks counted"}));
}

// A case runs through its row here, so a new function needs one as well.
const contract::Promise<CallbackSubject> promises[] = {
    {"AStepThatWentThroughReportsItsTravelTypeMovementAnd0", &aStepThatWentThroughReportsItsTravelTypeMovementAnd0},
    {"ABlockedStepReports1AfterItsCollisionNamingTheNpc", &aBlockedStepReports1AfterItsCollisionNamingTheNpc},
    {"MarkersReportTheirAnimationAndValue", &markersReportTheirAnimationAndValue},
    {"AnAnimationsEndReportsTheAnimation", &anAnimationsEndReportsTheAnimation},
    {"ACastsEndReachesOnlyTheCombatantOfALiveBody", &aCastsEndReachesOnlyTheCombatantOfALiveBody},
    {"AnAttacksEndCountsOneMoreAttackOnlyOnceTheTravelEnded", &anAttacksEndCountsOneMoreAttackOnlyOnceTheTravelEnded},
};

CONTRACT_CASES(CombatantCallbacksContract, CallbackSubject, promises, makeSubject);

} // namespace callbackscontract
