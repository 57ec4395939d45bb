/*
 * Feeds small text scripts to ScriptedInput::parse and checks what the passes that follow do with
 * them. A test fills a Targets with lambdas that note what reaches them in a list of strings,
 * calls runDue with a script time, and compares the list. The time is either a plain number or
 * comes from clock, which turns tick counts into script time. A target that returns false refuses
 * its action, and the script then stays at that action until a later pass. Lines reach the wait
 * and seen actions through logLine. The frame pacing is static state and the log sink is global,
 * so a test that changes either has to put it back.
 */
#include "shell/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

TEST(ScriptedInput, MalformedLinesAreNamedByNumberAndDropTheWholeScript)
{
    // Numeric limits are tried from just outside: 0x100000000 is one more than 32 bits hold, flag
    // 1024 follows the last number 1023, value 256 follows 255, and spells 0 and 48 lie on either
    // side of 1 to 47. Other rows leave out an argument, add one too many, or give text, nan or
    // inf where a finite number is needed.
    struct Case {
        const char* script;
        // The whole message is compared, so a change to the parser's wording has to be made here
        // too.
        const char* error;
    } cases[] = {
        {"100 quit\nsoon quit\n", "line 2: \"soon\" is not a time in milliseconds"},
        {"-5 quit\n", "line 1: \"-5\" is not a time in milliseconds"},
        {"\n# a comment\n100\n", "line 3: a time without an action"},
        {"100 WM_KEYDOWN 65\n", "line 1: WM_KEYDOWN takes a wParam and an lParam (unsigned 32-bit numbers)"},
        {"100 WM_KEYDOWN 65 x\n", "line 1: WM_KEYDOWN takes a wParam and an lParam (unsigned 32-bit numbers)"},
        {"100 WM_CHAR 65 0x100000000\n", "line 1: WM_CHAR takes a wParam and an lParam (unsigned 32-bit numbers)"},
        {"100 WM_PAINT 0 0\n", "line 1: \"WM_PAINT\" is no action"},
        {"100 quit now\n", "line 1: quit takes no arguments"},
        {"100 where 0\n", "line 1: where takes no arguments"},
        {"100 screenshot 1\n", "line 1: screenshot takes no arguments"},
        {"100 view 1 2 3\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 view 1 2 3 nan\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 view 1 2 3 4x\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 dialog 1025 WM_PAINT 0 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
        {"100 dialog 70000 WM_CLOSE 0 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
        {"100 dialog 1 WM_COMMAND 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
        {"100 flag 1024 1\n", "line 1: flag takes a flag number (0 to 1023) and a value (0 to 255)"},
        {"100 flag 5 256\n", "line 1: flag takes a flag number (0 to 1023) and a value (0 to 255)"},
        {"100 flag 5\n", "line 1: flag takes a flag number (0 to 1023) and a value (0 to 255)"},
        {"100 give\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 give 2060 0\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 give 2060 3 4\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 give 2653 1 tag\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 give 2653 1 tag 70000\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 give 2653 1 label 8\n", "line 1: give takes a type number and a count (1 to 65535), which may be left out, and then \"tag\" and a tag (0 to 65535)"},
        {"100 drop 4890 5000\n", "line 1: drop takes a type number and a point x y (finite numbers)"},
        {"100 drop 70000 5000 12400\n", "line 1: drop takes a type number and a point x y (finite numbers)"},
        {"100 drop 4890 5000 nan\n", "line 1: drop takes a type number and a point x y (finite numbers)"},
        {"100 use chest\n", "line 1: use takes a type number"},
        {"100 use 70000\n", "line 1: use takes a type number"},
        {"100 wait\n", "line 1: wait takes the start of a log line"},
        {"100 seen\n", "line 1: seen takes the start of a log line"},
        {"100 wait | a\n", "line 1: wait takes the start of a log line on each side of |"},
        {"100 seen a |\n", "line 1: seen takes the start of a log line on each side of |"},
        {"100 wait a | | b\n", "line 1: wait takes the start of a log line on each side of |"},
        {"100 effect 6\n", "line 1: effect takes an effect number, a variant and, which may be left out, a point x y z (finite numbers)"},
        {"100 effect 6 0 1 2\n", "line 1: effect takes an effect number, a variant and, which may be left out, a point x y z (finite numbers)"},
        {"100 effect fire 0\n", "line 1: effect takes an effect number, a variant and, which may be left out, a point x y z (finite numbers)"},
        {"100 effect 6 0 1 2 inf\n", "line 1: effect takes an effect number, a variant and, which may be left out, a point x y z (finite numbers)"},
        {"100 cast 1\n", "line 1: cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y (finite numbers)"},
        {"100 cast 0 0\n", "line 1: cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y (finite numbers)"},
        {"100 cast 48 0\n", "line 1: cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y (finite numbers)"},
        {"100 cast 1 0 5\n", "line 1: cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y (finite numbers)"},
        {"100 cast 1 0 5 nan\n", "line 1: cast takes a spell number (1 to 47), cast flags and, which may be left out, a point x y (finite numbers)"},
        {"100 choose 0\n", "line 1: choose takes an option number (1 to 32)"},
        {"100 choose 33\n", "line 1: choose takes an option number (1 to 32)"},
        {"100 choose\n", "line 1: choose takes an option number (1 to 32)"},
        {"100 effect 6 0x100000000 1 2 3\n", "line 1: effect takes an effect number, a variant and, which may be left out, a point x y z (finite numbers)"},
    };
    for (const Case& c : cases) {
        // A new object for each row, so that empty lists show what this parse left and owe nothing
        // to an earlier row.
        ScriptedInput script;
        std::string error;
        EXPECT_FALSE(script.parse(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_TRUE(script.actions().empty()) << c.script;
        // Dialog actions are kept in a list of their own, which has to be dropped as well.
        EXPECT_TRUE(script.dialogActions().empty()) << c.script;
    }
}

// The lines are out of time order on purpose, and they mix CRLF ends, a comment and a blank line.
// The two actions at 100 ms share a time and must go out in the order they have in the file.
TEST(ScriptedInput, ActionsGoOutOnceEachWhenDueInTimeOrder)
{
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.parse("# keys, then a shot and the end\r\n"
                             "500 screenshot\r\n"
                             "100 WM_KEYDOWN 0x41 0x1E0001\r\n"
                             "100 WM_CHAR 97 1\r\n"
                             "\r\n"
                             "900 quit\r\n"
                             "300 view 5250.5 -9570 -90 45\r\n"
                             "200 WM_LBUTTONDOWN 1 0x00640032\r\n"
                             "50 dialog 1025 WM_COMMAND 1 0\r\n"
                             "10 dialog 0 WM_CLOSE 0 0\r\n",
                             error))
        << error;
    std::vector<std::string> sent;
    ScriptedInput::Targets targets;
    // Messages are noted in decimal, whatever the script used: WM_KEYDOWN is 256, 0x41 is 65, and
    // 0x1E0001 is 30 * 65536 + 1 = 1966081. The click's 0x00640032 is 100 * 65536 + 50 = 6553650,
    // which packs y 100 and x 50.
    targets.post = [&](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
        sent.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
    };
    targets.screenshot = [&] {
        sent.push_back("screenshot");
        return true;
    };
    targets.quit = [&] { sent.push_back("quit"); };
    // The script gives the angles in degrees and the target gets radians: -90 arrives as -1.5708
    // and 45 as 0.7854. The fixed number of decimals keeps float rounding out of the comparison.
    targets.view = [&](float x, float y, float yaw, float pitch) {
        char text[64];
        std::snprintf(text, sizeof text, "view %.1f %.1f %.4f %.4f", x, y, yaw, pitch);
        sent.push_back(text);
        return true;
    };

    // One millisecond before the first action is due. The dialog lines at 10 and 50 ms are past
    // their time by now, but runDue does not send them.
    script.runDue(99, targets);
    EXPECT_TRUE(sent.empty());
    script.runDue(150, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1"}));
    // The same time again sends nothing: an action that has gone out is done with.
    script.runDue(150, targets);
    EXPECT_EQ(sent.size(), 2u);
    // A view or screenshot due after a message waits for the next pass: the game takes the message
    // and draws a frame first.
    script.runDue(1000, targets);
    // At 1000 everything left is due, but this pass stops after the click of 200 ms, because the
    // view of 300 ms follows a message.
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1", "513 1 6553650"}));
    script.runDue(1000, targets);
    EXPECT_EQ(sent.back(), "view 5250.5 -9570.0 -1.5708 0.7854");
    // So does a screenshot after a view: the world view draws the new view first.
    script.runDue(1000, targets);
    // The quit goes in the same pass as the screenshot before it, so three passes at 1000 empty
    // the list: click, then view, then screenshot and quit.
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1", "513 1 6553650", "view 5250.5 -9570.0 -1.5708 0.7854",
                                              "screenshot", "quit"}));
    // Finished does not count the dialog actions, which are both still there.
    EXPECT_TRUE(script.finished());
    // Dialog actions wait for a dialog, in file order.
    ASSERT_EQ(script.dialogActions().size(), 2u);
    // The action of 50 ms stands before the one of 10 ms, so this list is not sorted by time as
    // the other one is.
    EXPECT_EQ(script.dialogActions()[0].control, 1025);
    EXPECT_EQ(script.dialogActions()[0].message, win::WM_COMMAND);
    EXPECT_EQ(script.dialogActions()[0].wParam, 1u);
    EXPECT_EQ(script.dialogActions()[1].time, 10u);
}

TEST(ScriptedInput, AnEffectGoesAtAPointOrAtThePlayerCharacterAndHoldsUntilTaken)
{
    ScriptedInput script;
    std::string error;
    // The first line has no point, which leaves atPoint false; the second has all three
    // coordinates. A variant may be negative, as -2 shows.
    ASSERT_TRUE(script.parse("0 effect 6 0\n10 effect 3 -2 5250.5 -9570 120\n", error)) << error;
    std::vector<std::string> sent;
    bool ready = false;
    ScriptedInput::Targets targets;
    // Refuses until ready is set. The refused action must be offered again unchanged, and must not
    // be lost or sent twice.
    targets.effect = [&](const ScriptedInput::Action& a) {
        if (!ready)
            return false;
        char text[96];
        if (a.atPoint)
            std::snprintf(text, sizeof text, "%d %d at %.1f %.1f %.1f", a.number, a.value, a.x, a.y, a.z);
        else
            std::snprintf(text, sizeof text, "%d %d at the player", a.number, a.value);
        sent.push_back(text);
        return true;
    };
    // Both effects are due at 20, and the refusal of the first holds the script.
    script.runDue(20, targets);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(script.holding());
    ready = true;
    script.runDue(20, targets);
    // Both go in one pass once the target takes them: an effect after an effect needs no frame in
    // between, unlike a view after a message.
    EXPECT_EQ(sent, (std::vector<std::string>{"6 0 at the player", "3 -2 at 5250.5 -9570.0 120.0"}));
    EXPECT_TRUE(script.finished());
}

// The script's clock follows the tick count from its first reading, but a slow pass moves it on by
// at most MaxStepMs, so a stalled game does not get the rest of its script at once.
TEST(ScriptedInput, TheClockFollowsTheTicksButASlowPassAdvancesItByOneStep)
{
    ScriptedInput script;
    const std::uint32_t start = 0xFFFFFF00u; // the tick count wraps on the way
    // The first reading sets the zero point, whatever the tick count is.
    EXPECT_EQ(script.clock(start), 0u);
    EXPECT_EQ(script.clock(start + 30), 30u);
    // The tick count has wrapped here: 0xFFFFFF00 is 256 short of the wrap and 5030 have passed.
    // The gap since the last reading must therefore be taken in unsigned 32-bit arithmetic. It is
    // 5000 ms, of which MaxStepMs counts.
    EXPECT_EQ(script.clock(start + 30 + 5000), 30u + ScriptedInput::MaxStepMs);
    // Steps are measured from the reading before, so the time cut off above is not made up later:
    // 30 + 40 = 70 ms of ordinary steps plus the one capped step.
    EXPECT_EQ(script.clock(start + 30 + 5000 + 40), 70u + ScriptedInput::MaxStepMs);
}

// Q7_FRAME_MS makes every frame that long, however quick it was: the animation time moves by the
// whole frame, the script's clock by at most its step. A value that is no frame is reported and
// leaves the frames their own time.
TEST(ScriptedInput, AFixedFrameFromTheEnvironmentPacesEveryFrameByIt)
{
    // 1 and 1000 ms bound a good value: 1000 is taken, while 0 and 1001 are refused. So are a
    // negative number and "25ms", a number with text after it. After a refusal both steps are 1,
    // the real distance between the ticks below.
    const struct {
        const char* value;
        bool good;
        std::uint32_t animationStep; // per frame of 1 ms of ticks
        std::uint32_t scriptStep;
    } cases[] = {
        {"250", true, 250, ScriptedInput::MaxStepMs}, {"40", true, 40, 40},
        {"1000", true, 1000, ScriptedInput::MaxStepMs}, {"0", false, 1, 1},
        {"1001", false, 1, 1}, {"-5", false, 1, 1}, {"25ms", false, 1, 1},
    };
    for (const auto& c : cases) {
        // The variable has to be set before the load, which is what puts it into force for the
        // static pacing.
        setenv("Q7_FRAME_MS", c.value, 1);
        EXPECT_EQ(ScriptedInput::loadFixedFrameFromEnvironment(), c.good) << c.value;
        ScriptedInput script;
        std::uint32_t tick = 5000;
        // This first frame and clock reading are the starting points, so that the loop measures
        // whole frames.
        ScriptedInput::paceFrame(tick);
        script.clock(tick);
        // The paced time is shared by all scripts and runs on from earlier rows and tests, so the
        // checks use its distance from here.
        const std::uint32_t paced = ScriptedInput::pacedTime();
        for (int frame = 1; frame <= 3; ++frame) {
            // The ticks move by 1 ms, yet with "40" both times read 40, 80 and 120. With "250" the
            // paced time reads 250, 500 and 750, while the script's clock adds MaxStepMs a frame.
            ScriptedInput::paceFrame(++tick);
            EXPECT_EQ(ScriptedInput::pacedTime() - paced, frame * c.animationStep) << c.value;
            EXPECT_EQ(script.clock(tick), frame * c.scriptStep) << c.value;
        }
    }
    // Takes the fixed frame out of force again for the tests that run after this one in the same
    // process. An unset variable counts as good.
    unsetenv("Q7_FRAME_MS");
    EXPECT_TRUE(ScriptedInput::loadFixedFrameFromEnvironment());
}

// The game's words go to their targets with their numbers; a target that is not ready holds the
// script, and its clock, until it takes the action on a later pass.
TEST(ScriptedInput, AnActionThatIsNotReadyHoldsTheScriptAndItsClock)
{
    ScriptedInput script;
    std::string error;
    // The three gives cover the parts that may be left out: a missing count is 1 and a missing tag
    // is 0, and a tag may follow the type number directly.
    ASSERT_TRUE(script.parse("0 flag 766 1\n10 give 2060 3\n10 give 908\n10 give 2653 tag 9\n20 use 185\n20 where\n30 quit\n", error)) << error;
    std::vector<std::string> sent;
    bool ready = false;
    ScriptedInput::Targets targets;
    // A flag returns nothing and so has no way to refuse; it goes out on the first pass.
    targets.flag = [&](int flag, int value) { sent.push_back("flag " + std::to_string(flag) + " " + std::to_string(value)); };
    targets.give = [&](const ScriptedInput::Action& a) {
        if (!ready)
            return false;
        sent.push_back("give " + std::to_string(a.number) + " " + std::to_string(a.value) + " tag " +
                       std::to_string(a.tag) + " line " + std::to_string(a.line));
        return true;
    };
    targets.use = [&](const ScriptedInput::Action& a) {
        sent.push_back("use " + std::to_string(a.number));
        return true;
    };
    targets.where = [&] {
        sent.push_back("where");
        return true;
    };
    targets.quit = [&] { sent.push_back("quit"); };

    std::uint32_t tick = 1000;
    script.runDue(script.clock(tick), targets);
    // Five slow passes while the give refuses. The flag must not be sent again, and nothing behind
    // the give may overtake it.
    for (int pass = 0; pass < 5; ++pass)
        script.runDue(script.clock(tick += 500), targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"flag 766 1"}));
    EXPECT_TRUE(script.holding());
    // Held at 10 ms of script time, however long the game took.
    const std::uint32_t heldAt = script.clock(tick += 500);
    EXPECT_EQ(heldAt, 10u);
    ready = true;
    script.runDue(heldAt, targets);
    // All three gives were due at 10 ms, so they go in one pass as soon as the target is ready, in
    // file order.
    EXPECT_EQ(sent, (std::vector<std::string>{"flag 766 1", "give 2060 3 tag 0 line 2", "give 908 1 tag 0 line 3", "give 2653 1 tag 9 line 4"}));
    EXPECT_FALSE(script.holding());
    // The actions after the hold keep their distance from it.
    script.runDue(script.clock(tick += 5), targets);
    // The clock is at 10 + 5 = 15 ms, short of the 20 ms of the use. Had the held time counted,
    // the rest of the script would have gone here.
    EXPECT_EQ(sent.size(), 4u);
    // Two passes, at 35 and 55 ms, both past the last action at 30. The list is compared after the
    // second, so it does not matter how the actions divide between them.
    script.runDue(script.clock(tick += 20), targets);
    script.runDue(script.clock(tick += 20), targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"flag 766 1", "give 2060 3 tag 0 line 2", "give 908 1 tag 0 line 3", "give 2653 1 tag 9 line 4", "use 185",
                                              "where", "quit"}));
}

// A choose holds the script until a choice list is shown, then picks; with no list it lets go
// after 60 s of paced time, reported, and the script goes on.
TEST(ScriptedInput, AChooseHoldsUntilAChoiceListIsShownForAtMostAMinute)
{
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.parse("0 choose 2\n10 choose 1\n20 quit\n", error)) << error;
    std::vector<std::string> sent;
    bool shown = false;
    ScriptedInput::Targets targets;
    targets.choose = [&](const ScriptedInput::Action& a) {
        if (!shown)
            return false;
        sent.push_back("choose " + std::to_string(a.number));
        return true;
    };
    targets.quit = [&] { sent.push_back("quit"); };
    std::vector<std::string> log;
    // The sink writes into the local log, so the previous one has to be put back before log goes
    // out of scope.
    LogSink previous = setLogSink([&log](const char* text) { log.emplace_back(text); });

    std::uint32_t tick = 1000;
    // The limit on a choose runs in paced time, so paceFrame has to come before runDue on each
    // pass. No fixed frame is in force here, so paced time follows the ticks.
    ScriptedInput::paceFrame(tick);
    script.runDue(script.clock(tick), targets);
    for (int pass = 0; pass < 5; ++pass) {
        ScriptedInput::paceFrame(tick += 100);
        script.runDue(script.clock(tick), targets);
    }
    // Half a second of refusals is far from the limit: the choose still waits and nothing has been
    // given up.
    EXPECT_TRUE(script.holding());
    EXPECT_TRUE(sent.empty());
    shown = true;
    ScriptedInput::paceFrame(tick += 100);
    script.runDue(script.clock(tick), targets);
    EXPECT_EQ(sent, std::vector<std::string>{"choose 2"});

    // The second choose never sees a list: 600 frames of 100 ms later it lets go.
    shown = false;
    int passes = 0;
    // The bound of 1000 passes ends the loop should the choose fail to let go.
    while (sent.size() < 2 && passes++ < 1000) {
        ScriptedInput::paceFrame(tick += 100);
        script.runDue(script.clock(tick), targets);
    }
    setLogSink(std::move(previous));
    EXPECT_EQ(sent, (std::vector<std::string>{"choose 2", "quit"}));
    // 60 s at 100 ms a frame is 600 passes. The slack leaves room for the choose to fall due first
    // and for the quit to follow.
    EXPECT_GE(passes, 600);
    EXPECT_LE(passes, 603);
    // One line in all: the first choose, which was served, reports nothing. The report names the
    // script line and the action as it was given.
    EXPECT_EQ(log, std::vector<std::string>{"Q7_SCRIPT line 2: choose 1: no choice list was shown"});
}

// A wait holds until a line that starts with its text is logged after the action before it began
// (that action's own lines count); lines from before do not, nor lines that merely contain it.
TEST(ScriptedInput, AWaitHoldsForALineLoggedSinceTheActionBeforeIt)
{
    ScriptedInput script;
    std::string error;
    ASSERT_TRUE(script.parse("0 wait vehicle:  boards\n"
                             "0 flag 5 1\n"
                             "0 wait flag: 5 0 -> 1\n"
                             "0 WM_KEYDOWN 0x57 1\n"
                             "0 wait combat: NPC 12\n"
                             "0 quit\n",
                             error))
        << error;
    // The script has two blanks after the colon and the text kept has one: runs of blanks are
    // squeezed, so a log line must have single blanks to match.
    EXPECT_EQ(script.actions()[0].text, "vehicle: boards");
    std::vector<std::string> sent;
    ScriptedInput::Targets targets;
    // Calls logLine from inside runDue, as a game that logs while it carries out an action would.
    // The script has to take a line while it is in the middle of a pass.
    targets.flag = [&](int flag, int value) {
        sent.push_back("flag");
        script.logLine(("flag: " + std::to_string(flag) + " 0 -> " + std::to_string(value)).c_str());
    };
    targets.post = [&](win::UINT, win::WPARAM, win::LPARAM) { sent.push_back("key"); };
    targets.quit = [&] { sent.push_back("quit"); };

    // Comes before the key action has begun, so the third wait must not accept it later.
    script.logLine("combat: NPC 12 targets NPC 0");
    script.runDue(0, targets);
    EXPECT_TRUE(sent.empty());
    // Holds the wanted text, but not at its start.
    script.logLine("the vehicle: boards");
    script.runDue(0, targets);
    EXPECT_TRUE(sent.empty());
    script.logLine("vehicle: boards 185");
    // One pass runs through four steps: the first wait lets go, the flag goes out and logs its
    // line, the second wait lets go at that line, and the key is sent. The third wait then holds.
    script.runDue(0, targets);
    // The flag's own line lets the second wait go; the combat line came too early for the third.
    EXPECT_EQ(sent, (std::vector<std::string>{"flag", "key"}));
    script.runDue(0, targets);
    EXPECT_TRUE(script.holding());
    // The same words as the first line of the test, but logged after the key action began, so they
    // count now.
    script.logLine("combat: NPC 12 targets NPC 0");
    script.runDue(0, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"flag", "key", "quit"}));
    EXPECT_TRUE(script.finished());
}

// A seen holds until its line has been logged at any time since the script was read, so two
// events that may come in either order hold the script until both have come.
TEST(ScriptedInput, ASeenTakesALineLoggedAnyTimeSinceTheScriptWasRead)
{
    ScriptedInput script;
    std::string error;
    // The lines are logged in the opposite order to the script: the damage line comes while the
    // script is still held at the path line.
    ASSERT_TRUE(script.parse("0 seen path: NPC 7 arrived\n"
                             "0 seen damage: NPC 9 by\n"
                             "0 quit\n",
                             error))
        << error;
    std::vector<std::string> sent;
    ScriptedInput::Targets targets;
    targets.quit = [&] { sent.push_back("quit"); };

    // Has to be remembered although the action that asks for it has not been reached.
    script.logLine("damage: NPC 9 by 7 12");
    script.runDue(0, targets);
    EXPECT_TRUE(script.holding());
    // The match is at the start of the line here too, as for a wait.
    script.logLine("a path: NPC 7 arrived");
    script.runDue(0, targets);
    EXPECT_TRUE(sent.empty());
    script.logLine("path: NPC 7 arrived");
    script.runDue(0, targets);
    // The path line releases the first seen, and the remembered damage line releases the second in
    // the same pass.
    EXPECT_EQ(sent, std::vector<std::string>{"quit"});
    EXPECT_TRUE(script.finished());
}

// A wait or seen with starts between bars lets go at a line with any of them: an outcome that comes
// one way or another.
TEST(ScriptedInput, AWaitOrSeenOfSeveralStartsTakesALineWithAnyOfThem)
{
    ScriptedInput script;
    std::string error;
    // The blanks around the bar do not belong to the starts: the text after it must match from its
    // first letter.
    ASSERT_TRUE(script.parse("0 seen damage: NPC 9 by | path: NPC 7 arrived\n"
                             "0 flag 5 1\n"
                             "0 wait schedule: NPC 7 activity | combat: NPC 7 corpse fades\n"
                             "0 quit\n",
                             error))
        << error;
    std::vector<std::string> sent;
    ScriptedInput::Targets targets;
    targets.flag = [&](int, int) { sent.push_back("flag"); };
    targets.quit = [&] { sent.push_back("quit"); };

    // Contains the second start further in, which is not enough for either alternative.
    script.logLine("a path: NPC 7 arrived");
    script.runDue(0, targets);
    EXPECT_TRUE(sent.empty());
    // Matches the second alternative; the first one, about damage, is not logged in this test at
    // all.
    script.logLine("path: NPC 7 arrived");
    script.runDue(0, targets);
    EXPECT_EQ(sent, std::vector<std::string>{"flag"});
    // Shares "combat: NPC 7" with the second start but then differs. The whole start has to match,
    // not just its first words.
    script.logLine("combat: NPC 7 targets NPC 9");
    script.runDue(0, targets);
    EXPECT_TRUE(script.holding());
    script.logLine("combat: NPC 7 corpse fades");
    script.runDue(0, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"flag", "quit"}));
    EXPECT_TRUE(script.finished());
}

} // namespace

TEST(ScriptedInput, ACastGoesAtAPointOrAtThePlayerCharacter)
{
    ScriptedInput script;
    std::string error;
    // A cast's point has two coordinates where an effect's has three. The flags may be given in
    // hexadecimal.
    ASSERT_TRUE(script.parse("0 cast 1 0 5250.5 -9570\n10 cast 7 0x10001\n", error)) << error;
    std::vector<std::string> sent;
    ScriptedInput::Targets targets;
    targets.cast = [&](const ScriptedInput::Action& a) {
        char text[96];
        // The # in the format puts 0x before a value but leaves zero bare, so flags of 0 read "0"
        // and 0x10001 reads in full.
        if (a.atPoint)
            std::snprintf(text, sizeof text, "%d %#x at %.1f %.1f", a.number, unsigned(a.value), a.x, a.y);
        else
            std::snprintf(text, sizeof text, "%d %#x at the player", a.number, unsigned(a.value));
        sent.push_back(text);
        return true;
    };
    script.runDue(20, targets);
    // Both casts are due by 20 ms and go in one pass, in time order.
    EXPECT_EQ(sent, (std::vector<std::string>{"1 0 at 5250.5 -9570.0", "7 0x10001 at the player"}));
    EXPECT_TRUE(script.finished());
}
