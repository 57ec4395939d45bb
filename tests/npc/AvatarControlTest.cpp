// The avatar control over a movement controller bound to a test terrain: the movement keys and
// the right button queue moves, the latch, walking and running, jumps and climbs, the locks, the
// vehicle's steering commands, and uses that wait for the controller to stand still.

#include "tests/npc/AvatarControlFixture.h"

#include <gtest/gtest.h>

// The event's modifiers choose the direction (Ctrl left, right Alt right, Ctrl with Alt back),
// while the Shift held during the frames chooses the gait. Shift reverses the default: with
// walking 1 it gives run 1, with walking 0 it gives run 0.
TEST_F(AvatarControlTest, MovementKeysQueueTheirDirectionEveryFrameUntilReleased)
{
    struct Case {
        const char* command;
        std::uint32_t modifiers;  // of the key event
        std::uint32_t held;       // held while the frames run
        int walking;              // DefaultToWalking
        Move expected;
    } cases[] = {
        {"forward", 0, 0, 1, {F, 0}},
        {"forward", 0, Shift, 1, {F, 1}},
        {"forward", 0, 0, 0, {F, 1}},
        {"forward", 0, Shift, 0, {F, 0}},
        {"forward", Ctrl, 0, 1, {L, 0}},
        {"forward", GumpEvent::RightAlt, 0, 1, {R, 0}},
        {"forward", Ctrl | Alt, 0, 1, {B, 0}},
        {"backward", 0, 0, 1, {B, 0}},
        {"sidestep_left", 0, 0, 1, {L, 0}},
        {"sidestep_right", 0, 0, 1, {R, 0}},
        {"shift_forward", Shift, Shift, 1, {F, 1}},
        {"shift_sidestep_right", Shift, Shift, 1, {R, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.command) + " modifiers " + std::to_string(c.modifiers));
        world.walking = c.walking;
        // The walking default is read at init(), so each case has to start the control again after
        // changing it.
        control.init();
        world.held = c.held;
        key(c.command, true, c.modifiers);
        // Comparing the whole vector also proves that one frame asks for exactly one move.
        EXPECT_EQ(frame(), std::vector<Move>{c.expected});
        EXPECT_EQ(frame(), std::vector<Move>{c.expected}) << "queued again while held";
        key(c.command, false, c.modifiers);
        // The world's held modifiers are still set here, so the stop comes from the release alone.
        EXPECT_TRUE(frame().empty());
        EXPECT_EQ(control.moving, 0);
    }
}

// One direction is latched at a time. The second key's press is ignored, yet its release clears
// the latch although forward is still down.
TEST_F(AvatarControlTest, TheFirstHeldKeyKeepsItsDirectionAndAnyReleaseStops)
{
    key("forward", true);
    key("sidestep_left", true);
    key("forward", true, 0, true);  // auto-repeat changes nothing either
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    key("sidestep_left", false);
    EXPECT_TRUE(frame().empty());
    // frame() emptied the queue before the update, so a zero count shows that the update added
    // nothing.
    EXPECT_EQ(con->queuedCount(), 0);
}

// A load clears the held direction and sends no key again: a movement key still down walks on as
// its press did, with the modifiers held now; a key whose press already latched keeps its own.
TEST_F(AvatarControlTest, AMovementKeyStillDownAfterALoadWalksOn)
{
    struct Case {
        const char* command;  // with a key down
        std::uint32_t held;
        std::vector<Move> expected;
    } cases[] = {
        {"forward", 0, {{F, 0}}},
        {"backward", 0, {{B, 0}}},
        {"sidestep_left", 0, {{L, 0}}},
        {"forward", Ctrl, {{L, 0}}},
        {"shift_forward", Shift, {{F, 1}}},
        {"shift_sidestep_right", Shift, {{R, 1}}},
        {"jump", 0, {}},
        {nullptr, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command ? c.command : "no key");
        world.keysDown.clear();
        if (c.command) {
            // The press comes first so that the reset has a latched direction to clear.
            key(c.command, true);
            world.keysDown.insert(c.command);
        }
        world.held = c.held;
        // The reset followed by binding the avatar again plays the part of a load; keysDown and
        // held stay as they were, like keys the player has not let go.
        control.reset();
        control.setControlledObject(avatar);
        EXPECT_TRUE(frame().empty()) << "the load's tear-down clears the held direction";
        // Finds the key through commandKeyDown() rather than an event. The jump case expects
        // nothing because a held key that is not a movement key must not start a move.
        control.takeHeldMovementKey();
        EXPECT_EQ(frame(), c.expected);
        EXPECT_EQ(frame(), c.expected) << "held on";
        if (c.command) {
            key(c.command, false);
            world.keysDown.clear();
        }
        EXPECT_TRUE(frame().empty()) << "the release stops";
    }

    world.held = 0;
    key("sidestep_right", true);
    // Both keys count as down, but sidestep_right was latched by a real press, so the call must
    // not replace it with forward.
    world.keysDown = {"forward", "sidestep_right"};
    control.takeHeldMovementKey();
    EXPECT_EQ(frame(), (std::vector<Move>{{R, 0}})) << "a latched key keeps its direction";
}

// A load clears the button's move too, and no press comes again: the right button still down moves
// on as its press did, the direction by the Ctrl and Alt held now, until its release or the view's
// clearing of a button move.
TEST_F(AvatarControlTest, TheRightButtonStillDownAfterALoadMovesOn)
{
    struct Case {
        bool down;
        std::uint32_t held;
        std::vector<Move> expected;
    } cases[] = {
        {true, 0, {{F, 0}}},
        {true, Ctrl | GumpEvent::LeftCtrl, {{L, 0}}},
        {true, Ctrl | Alt | GumpEvent::LeftCtrl | GumpEvent::LeftAlt, {{B, 0}}},
        {true, Shift, {{F, 1}}},
        {false, 0, {}},
    };
    // Each case ends with a release and buttonDown cleared, so the next one starts with no
    // direction latched. In the last case nothing was pressed and the call must find nothing to
    // take.
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.down ? "down" : "up") + " held " + std::to_string(c.held));
        world.held = c.held;
        if (c.down) {
            EXPECT_TRUE(control.onRightPress(keyEvent(true, c.held)));
            world.buttonDown = true;
        }
        control.reset();
        control.setControlledObject(avatar);
        EXPECT_TRUE(frame().empty()) << "the load's tear-down clears the held direction";
        // Keys are asked before the button, so a movement key still down gets the latch first; the
        // sidestep case further down depends on this.
        control.takeHeldMovementKey();
        control.takeHeldMoveButton();
        EXPECT_EQ(frame(), c.expected);
        EXPECT_EQ(frame(), c.expected) << "held on";
        control.onRightRelease(keyEvent(false));
        world.buttonDown = false;
        EXPECT_TRUE(frame().empty()) << "the release stops";
    }

    world.held = 0;
    // No press event is sent here: the button's state alone starts the move, and it must still
    // count as a button move, or clearMouseForward() would leave it running.
    world.buttonDown = true;
    control.takeHeldMoveButton();
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    control.clearMouseForward();
    EXPECT_TRUE(frame().empty()) << "a button move, which the view clears";

    key("sidestep_right", true);
    world.keysDown = {"sidestep_right"};
    control.reset();
    control.setControlledObject(avatar);
    control.takeHeldMovementKey();
    control.takeHeldMoveButton();
    EXPECT_EQ(frame(), (std::vector<Move>{{R, 0}})) << "a movement key down keeps its direction";
    key("sidestep_right", false);
    world.keysDown.clear();
    EXPECT_TRUE(frame().empty());

    // Loaded on its way to a chair: the button's press would leave the seat, not move.
    Item* chair = makeItem(551, 1100, 1000);
    ASSERT_NE(chair, nullptr);
    // Holds a handle to the chair while the control is reset, so that the chair in the saved
    // record can still be found by restore().
    const ItemHandle kept(chair);
    control.takeSeat(chair);
    const AvatarControl::Record saved = control.record();
    control.reset();
    control.setControlledObject(avatar);
    control.restore(saved);
    world.buttonDown = true;
    // The restored record has the avatar on its way to the chair. If the button were latched now,
    // the direction would wait behind the seat and start the avatar walking as soon as getUp()
    // freed it.
    control.takeHeldMoveButton();
    ASSERT_TRUE(control.getUp(true));
    EXPECT_TRUE(frame().empty()) << "no move once off the seat";
}

// walkToggle starts at 1 from the walking default. The press makes it 0, the auto-repeat makes it
// 1 again and the release leaves it, so here a repeat counts as a press, unlike for
// toggle_avatar_fast.
TEST_F(AvatarControlTest, MovementSpeedToggleFlipsOnEveryPressAndAtStartPerToggledKey)
{
    key("toggle_movement_speed", true);
    EXPECT_EQ(control.walkToggle, 0);
    key("toggle_movement_speed", true, 0, true);
    EXPECT_EQ(control.walkToggle, 1);
    key("toggle_movement_speed", false);
    EXPECT_EQ(control.walkToggle, 1);
    key("forward", true);
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));

    // The start value is the default flipped for the toggled key: walking 1 with one key on gives
    // 0.
    world.toggled = 1;
    control.init();
    EXPECT_EQ(control.walkToggle, 0) << "a key of the command whose toggle is on flips walking at start";
}

// The direction is worked out again from the held modifiers on each frame, with no new press. Left
// Ctrl or right Alt goes left and right Ctrl or left Alt goes right, so right Alt acts opposite to
// its effect on the forward key's event.
TEST_F(AvatarControlTest, TheRightButtonMovesAndFollowsCtrlAndAltWhileHeld)
{
    EXPECT_TRUE(control.onRightPress(keyEvent(true)));
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    struct Case {
        std::uint32_t held;
        Move expected;
    } cases[] = {
        {Ctrl | GumpEvent::LeftCtrl, {L, 0}},
        {Alt | GumpEvent::RightAlt, {L, 0}},
        {Ctrl | GumpEvent::RightCtrl, {R, 0}},
        {Alt | GumpEvent::LeftAlt, {R, 0}},
        {Ctrl | Alt | GumpEvent::LeftCtrl | GumpEvent::LeftAlt, {B, 0}},
        {0, {F, 0}},
    };
    for (const Case& c : cases) {
        world.held = c.held;
        EXPECT_EQ(frame(), std::vector<Move>{c.expected}) << "held " << c.held;
    }
    EXPECT_TRUE(control.onRightRelease(keyEvent(false)));
    EXPECT_TRUE(frame().empty());

    // The world still holds no modifiers when this press arrives, so at that moment the event is
    // the only source of Ctrl and Alt.
    EXPECT_TRUE(control.onRightPress(keyEvent(true, Ctrl | Alt)));
    world.held = Ctrl | Alt;
    EXPECT_EQ(frame(), (std::vector<Move>{{B, 0}})) << "the press's own modifiers choose the first direction";
    control.clearMouseForward();
    EXPECT_TRUE(frame().empty());
}

// castLock and cursorFlag turn input away when it arrives, while mapChangeLock holds back a
// direction that is already latched and lets it go on afterwards.
TEST_F(AvatarControlTest, LocksAndTheCursorFlagRefuseInput)
{
    control.castLock = 1;
    key("forward", true);
    EXPECT_FALSE(control.onRightPress(keyEvent(true)));
    EXPECT_TRUE(frame().empty());
    control.castLock = 0;
    // Released once the lock is off, so the next part starts without a direction.
    key("forward", false);

    control.cursorFlag = true;
    EXPECT_FALSE(control.onRightPress(keyEvent(true)));
    EXPECT_FALSE(control.onLookPress(keyEvent(true)));
    control.cursorFlag = false;

    key("forward", true);
    // The key is pressed before the lock goes on and is not pressed again, so the move after it
    // shows that the latch survived.
    control.mapChangeLock = 1;
    EXPECT_TRUE(frame().empty()) << "a held direction waits while a map change runs";
    control.mapChangeLock = 0;
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
}

// Jumps and climbs happen inside the key handler, not in update(), so con->moves is read directly;
// frame() would clear it first.
TEST_F(AvatarControlTest, JumpAimsWhereTheCameraAimsAndClimbStopsFirst)
{
    key("forward", true);
    key("jump", true);
    ASSERT_EQ(con->moves, (std::vector<Move>{{QOMovementCon::JUMPING, 0}}));
    EXPECT_FLOAT_EQ(con->jumpedTo.x, 100.0f);
    EXPECT_FLOAT_EQ(con->jumpedTo.y, 200.0f);
    EXPECT_EQ(control.longitudinal, 0) << "the jump stops the avatar";

    con->moves.clear();
    // The mode stays 1 for the climb below: a free cursor stops a jump but not a climb, which only
    // the drag stops.
    world.mode = 1;
    key("jump", true);
    key("jump", false);
    EXPECT_TRUE(con->moves.empty()) << "no jump with a free cursor";
    key("climb", true);
    EXPECT_EQ(con->moves, (std::vector<Move>{{QOMovementCon::CLIMB, 0}}));
    con->moves.clear();
    world.drag = true;
    key("climb", true);
    EXPECT_TRUE(con->moves.empty()) << "no climb while dragging";
}

// Runs the controller's frames as well as the control's updates, so the body really moves and the
// queue is refilled without being emptied by the test.
TEST_F(AvatarControlTest, AHeldKeyWalksTheAvatarAndTheReleaseStopsIt)
{
    const float start = con->getPositionRef().y;
    key("forward", true);
    for (int n = 0; n < 60; ++n) {
        control.update(20);
        runFrames(*con, 1);
    }
    const float walked = con->getPositionRef().y - start;
    EXPECT_GT(walked, 80.0f) << "more than one stride forward";
    key("forward", false);
    // These frames let the stride under way finish; only after them is the position taken and
    // compared with that 20 frames later.
    for (int n = 0; n < 40; ++n) {
        control.update(20);
        runFrames(*con, 1);
    }
    const float stoppedAt = con->getPositionRef().y;
    runFrames(*con, 20);
    EXPECT_FLOAT_EQ(con->getPositionRef().y, stoppedAt);
    EXPECT_TRUE(con->isIdle());
}

// The same keys are sent to the vessel as numbered commands: 0 is a travel, 1 a heading, 2 a shot.
// The avatar's controller must record no move meanwhile.
TEST_F(AvatarControlTest, TheVehicleTakesTravelSteeringAndFireWhileItHasTheControls)
{
    Item* platform = makeItem(600, 2000, 2000);
    // Not deleted here; TearDown() calls MovingSupport::destroyAll() for the supports left over.
    auto* vessel = new RecordingSupport(platform);
    world.yaw = 0.25f;
    control.setControlledObject(platform);
    control.enterShipMode();
    EXPECT_FALSE(con->abilities() & QOMovementCon::PlayerCon) << "the avatar's controller gives up the player bit";
    EXPECT_FALSE(world.worldPointer);

    key("forward", true);
    // Two updates with forward down give two travels and one with sidestep_right gives the third;
    // the update after the last release adds none, hence a count of 3.
    control.update(20);
    control.update(20);
    key("forward", false);
    key("sidestep_right", true);
    control.update(20);
    key("sidestep_right", false);
    control.update(20);
    ASSERT_EQ(vessel->commands.size(), 3u);
    EXPECT_EQ(vessel->commands[0].number, 0);
    EXPECT_FLOAT_EQ(vessel->commands[0].point.y, -1.0f);
    EXPECT_FALSE(vessel->commands[0].flag) << "a relative travel";
    EXPECT_FLOAT_EQ(vessel->commands[1].point.y, -1.0f);
    EXPECT_FLOAT_EQ(vessel->commands[2].point.x, -1.0f);
    EXPECT_TRUE(con->moves.empty()) << "the avatar itself does not walk";
    EXPECT_FALSE(world.worldPointer) << "a release keeps the world pointer off while steering";

    vessel->commands.clear();
    // With false the yaw goes to the vessel as a heading; with true it goes to the camera and
    // sends no command.
    control.setYaw(1.5f, false);
    control.setYaw(0.5f, true);
    EXPECT_TRUE(control.onLookPress(keyEvent(true)));
    EXPECT_TRUE(control.onLookRelease(keyEvent(false)));
    // Jump sends the vessel nothing, and neither did the look release, so two commands remain: the
    // heading and the shot.
    key("jump", true);
    ASSERT_EQ(vessel->commands.size(), 2u);
    EXPECT_EQ(vessel->commands[0].number, 1);
    EXPECT_FLOAT_EQ(vessel->commands[0].heading, 1.5f);
    EXPECT_EQ(vessel->commands[1].number, 2) << "the left press fires";
    EXPECT_FLOAT_EQ(world.yaw, 0.5f) << "a direct yaw turns the camera";

    control.leaveShipMode();
    control.setControlledObject(avatar);
    EXPECT_TRUE(con->abilities() & QOMovementCon::PlayerCon);
    EXPECT_TRUE(world.worldPointer);
    // The release was taken while steering; back on foot and out of combat it is refused again.
    EXPECT_FALSE(control.onLookRelease(keyEvent(false)));
    key("forward", true);
    EXPECT_EQ(frame(), (std::vector<Move>{{F, 0}}));
    EXPECT_EQ(vessel->commands.size(), 2u);
}

// Property 88 marks the lever while its use is pending, and useTimer counts down only in updates
// where the controller is idle and no mover acts on the avatar.
TEST_F(AvatarControlTest, AUseWaitsUntilTheControllerStandsStillAndNoTravelMovesTheAvatar)
{
    Item* lever = makeItem(833, 1100, 1000);
    // Gives the controller a stride to finish, so the use below cannot start at once.
    con->moveForward(-1, 0);
    runFrames(*con, 1);
    EXPECT_EQ(control.approachAndUse(lever), 0);
    EXPECT_EQ(lever->getProperty(88), 1);
    EXPECT_EQ(control.useTimer, 200);
    control.update(150);
    EXPECT_EQ(control.useTimer, 200) << "the controller is still busy";
    con->resetCommands(false);
    runFrames(*con, 40);
    ASSERT_TRUE(con->isIdle());
    npcTable[0].moverCount = 1;
    control.update(150);
    EXPECT_EQ(control.useTimer, 200) << "a travel process still moves the avatar";
    npcTable[0].moverCount = 0;
    // Now the time counts: 200 less 150 leaves 50, so nothing is used yet, and the next 60 ms pass
    // zero and dispatch the use.
    control.update(150);
    EXPECT_TRUE(used.empty());
    control.update(60);
    ASSERT_EQ(used.size(), 1u);
    EXPECT_EQ(used[0], std::make_pair(lever, avatar));
    EXPECT_EQ(lever->getProperty(88), 0);

    Item* npc = makeItem(5, 1100, 1100);
    // The 7 is the dispatch's own result handed straight back, whereas the deferred use returned
    // 0.
    EXPECT_EQ(control.approachAndUse(npc), 7) << "a character is used at once";
    EXPECT_EQ(used.size(), 2u);

    control.setControlledObject(nullptr);
    EXPECT_EQ(control.approachAndUse(lever), -1) << "without a controlled body the use is not taken";
}

// The argument decides whether the held direction survives: with true the queue is emptied but
// longitudinal stays 1, with false it is cleared too.
TEST_F(AvatarControlTest, StopAvatarDropsTheQueueAndTheFastToggleFollowsTheSetting)
{
    key("forward", true);
    control.update(20);
    ASSERT_GT(con->queuedCount(), 0);
    control.stopAvatar(true);
    EXPECT_EQ(con->queuedCount(), 0);
    EXPECT_EQ(control.longitudinal, 1) << "kept";
    control.stopAvatar(false);
    EXPECT_EQ(control.longitudinal, 0);

    // This press must leave no hidden state behind: the next one, with the factor at 3, has to
    // switch the speed on rather than off.
    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 1.0f) << "a speed factor of 1 changes nothing";
    world.factor = 3;
    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 3.0f);
    key("toggle_avatar_fast", true, 0, true);
    key("toggle_avatar_fast", false);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 3.0f) << "repeats and releases do not toggle";
    key("toggle_avatar_fast", true);
    EXPECT_FLOAT_EQ(avatarSpeedFactor, 1.0f);
}

// Alt adds 1 and Ctrl adds 2, giving an index from 0 to 3, which the skill for the weapon's class
// then caps. Ctrl with Alt at level 1 gives 1, and Ctrl at level 0 gives 0. Left and right
// modifier bits count as well as the general ones.
TEST_F(AvatarControlTest, TheLeftButtonAttacksInCombatWithTheModifiersCappedByTheWeaponLevel)
{
    struct Case {
        std::uint32_t modifiers;
        int weaponClass;
        int level;
        int index;
    };
    NPCRecord& avatarRecord = npcTable[0];
    for (const Case& c : {Case{0, 0, 3, 0}, Case{Alt, 0, 3, 1}, Case{Ctrl, 0, 3, 2}, Case{Ctrl | Alt, 0, 3, 3},
                          Case{Ctrl | Alt, 1, 1, 1}, Case{Ctrl, 2, 0, 0}, Case{GumpEvent::LeftCtrl | GumpEvent::RightAlt, 3, 3, 3},
                          Case{Ctrl | Alt, 6, 0, 3}}) {
        avatarRecord.weaponClass = c.weaponClass;
        // Class 6 has no level written here, and its case expects the full index 3, so that class
        // is not capped.
        if (c.weaponClass < 5)
            avatarRecord.skills[static_cast<std::size_t>(c.weaponClass)] = c.level;
        EXPECT_EQ(AvatarControl::attackIndexFor(c.modifiers, avatarRecord), c.index)
            << c.modifiers << " class " << c.weaponClass;
    }
    // Level 3 leaves room for the Alt attack below; a lower cap left by the cases above could
    // change its index.
    avatarRecord.weaponClass = 0;
    avatarRecord.skills.fill(3);

    // In combat (the weapon drawn) the press files the attack and the release lets the chain go
    // on; out of combat the view keeps both.
    AvatarCombatant* fighter = avatarCombatant();
    ASSERT_NE(fighter, nullptr);
    EXPECT_FALSE(control.onLookPress(keyEvent(true, Alt))) << "not in combat before the weapon is drawn";
    fighter->weaponDrawn = 1;
    EXPECT_TRUE(control.onLookPress(keyEvent(true, Alt)));
    EXPECT_EQ(fighter->attackIndex, 1);
    // Either state is accepted, because the request may still be waiting or may already have
    // become a running attack.
    EXPECT_TRUE(fighter->actionStep == AvatarRequest::Attack || fighter->isAttacking());
    EXPECT_TRUE(control.onLookRelease(keyEvent(false)));
    // Without a combatant the control has nobody to attack with or to permit a move, so it refuses
    // both button events and a latched direction queues nothing.
    combat.destroyCombatant(0);
    EXPECT_FALSE(control.onLookPress(keyEvent(true)));
    EXPECT_FALSE(control.onLookRelease(keyEvent(false)));
    // Without a combatant the held direction queues no move.
    key("forward", true);
    EXPECT_TRUE(frame().empty());
}
