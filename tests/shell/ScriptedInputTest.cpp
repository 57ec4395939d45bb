#include "shell/ScriptedInput.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(ScriptedInput, MalformedLinesAreNamedByNumberAndDropTheWholeScript)
{
    struct Case {
        const char* script;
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
        {"100 screenshot 1\n", "line 1: screenshot takes no arguments"},
        {"100 view 1 2 3\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 view 1 2 3 nan\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 view 1 2 3 4x\n", "line 1: view takes x, y, a yaw and a pitch in degrees (finite numbers)"},
        {"100 dialog 1025 WM_PAINT 0 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
        {"100 dialog 70000 WM_CLOSE 0 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
        {"100 dialog 1 WM_COMMAND 0\n", "line 1: dialog takes a control number, a message (WM_COMMAND, WM_CLOSE, LB_SETCURSEL, WM_KEYDOWN, WM_KEYUP or WM_CHAR), a wParam and an lParam"},
    };
    for (const Case& c : cases) {
        ScriptedInput script;
        std::string error;
        EXPECT_FALSE(script.parse(c.script, error)) << c.script;
        EXPECT_EQ(error, c.error) << c.script;
        EXPECT_TRUE(script.actions().empty()) << c.script;
        EXPECT_TRUE(script.dialogActions().empty()) << c.script;
    }
}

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
    const ScriptedInput::Targets targets{
        [&](win::UINT message, win::WPARAM wParam, win::LPARAM lParam) {
            sent.push_back(std::to_string(message) + " " + std::to_string(wParam) + " " + std::to_string(lParam));
        },
        [&] { sent.push_back("screenshot"); }, [&] { sent.push_back("quit"); },
        [&](float x, float y, float yaw, float pitch) {
            char text[64];
            std::snprintf(text, sizeof text, "view %.1f %.1f %.4f %.4f", x, y, yaw, pitch);
            sent.push_back(text);
        }};

    script.runDue(99, targets);
    EXPECT_TRUE(sent.empty());
    script.runDue(150, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1"}));
    script.runDue(150, targets);
    EXPECT_EQ(sent.size(), 2u);
    // A view or screenshot due after a message waits for the next pass: the game takes the message
    // and draws a frame first.
    script.runDue(1000, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1", "513 1 6553650"}));
    script.runDue(1000, targets);
    EXPECT_EQ(sent, (std::vector<std::string>{"256 65 1966081", "258 97 1", "513 1 6553650", "view 5250.5 -9570.0 -1.5708 0.7854",
                                              "screenshot", "quit"}));
    EXPECT_TRUE(script.finished());
    // Dialog actions wait for a dialog, in file order.
    ASSERT_EQ(script.dialogActions().size(), 2u);
    EXPECT_EQ(script.dialogActions()[0].control, 1025);
    EXPECT_EQ(script.dialogActions()[0].message, win::WM_COMMAND);
    EXPECT_EQ(script.dialogActions()[0].wParam, 1u);
    EXPECT_EQ(script.dialogActions()[1].time, 10u);
}

// The script's clock follows the tick count from its first reading, but a slow pass moves it on by
// at most MaxStepMs, so a stalled game does not get the rest of its script at once.
TEST(ScriptedInput, TheClockFollowsTheTicksButASlowPassAdvancesItByOneStep)
{
    ScriptedInput script;
    const std::uint32_t start = 0xFFFFFF00u; // the tick count wraps on the way
    EXPECT_EQ(script.clock(start), 0u);
    EXPECT_EQ(script.clock(start + 30), 30u);
    EXPECT_EQ(script.clock(start + 30 + 5000), 30u + ScriptedInput::MaxStepMs);
    EXPECT_EQ(script.clock(start + 30 + 5000 + 40), 70u + ScriptedInput::MaxStepMs);
}

} // namespace
