// The DirectX generation found for each system version and first failing step.

#include <gtest/gtest.h>

#include <string>

#include "render/DirectXVersionProbe.h"

namespace {

// Plays a machine on which at most one step fails, the one whose name is in failing; with an empty
// name they all succeed. Later steps would still succeed if asked, so a low version means that the
// probe itself stopped at the failure.
class ScriptedSteps : public DirectXVersionSteps {
public:
    bool systemVersion(int& p, int& m, int& b) override
    {
        p = platform;
        m = major;
        b = build;
        // The three numbers are written even when the result is false, so the first case shows
        // that the probe ignores them: platform 1 goes in and 0 comes out.
        return readable;
    }
    bool loadInputLibrary() override { return step("input"); }
    bool findInputCreate() override { return step("inputCreate"); }
    bool loadDrawLibrary() override { return step("draw"); }
    bool createDraw() override { return step("create"); }
    bool queryDraw2() override { return step("draw2"); }
    bool setNormalCooperativeLevel() override { return step("coop"); }
    bool createPrimarySurface() override { return step("surface"); }
    bool querySurface3() override { return step("surface3"); }
    // Texts are appended, so a second message after the first failure would break the comparison.
    void debugOutput(const char* text) override { output += text; }

    bool step(const std::string& name) { return name != failing; }

    bool readable = true;
    int platform = 1;
    int major = 4;
    int build = 950;
    std::string failing;
    std::string output;
};

TEST(DirectXVersionProbe, VersionFollowsTheSystemAndTheFirstFailingStep)
{
    // The version tells how far the probe came. On platform 1, build 950, a failing "draw2" leaves
    // 0x100, "inputCreate" 0x200 and "surface" 0x300, while a full pass gives 0x500. A failing
    // "coop" gives 0 although earlier steps had succeeded. Build 1354 reaches 0x501 where 950
    // stops at 0x500, and platform 2 with major version 5 gives 0x501 as well.
    const struct {
        bool readable;
        int platform, major, build;
        const char* failing;
        std::uint32_t version;
        int resultPlatform;
        const char* output;
    } cases[] = {
        {false, 1, 4, 950, "", 0, 0, ""},
        {true, 2, 3, 0, "", 0, 0, ""},
        {true, 2, 4, 0, "", 0x300, 2, ""},
        {true, 2, 4, 0, "input", 0x200, 2, "Couldn't LoadLibrary DInput\r\n"},
        {true, 2, 4, 0, "inputCreate", 0x200, 2, "Couldn't GetProcAddress DInputCreate\r\n"},
        {true, 2, 5, 2195, "", 0x501, 2, ""},
        {true, 1, 4, 1354, "", 0x501, 1, ""},
        {true, 1, 4, 950, "", 0x500, 1, ""},
        {true, 1, 4, 950, "draw", 0, 1, "Couldn't LoadLibrary DDraw\r\n"},
        {true, 1, 4, 950, "create", 0, 1, "Couldn't create DDraw\r\n"},
        {true, 1, 4, 950, "draw2", 0x100, 1, "Couldn't QI DDraw2\r\n"},
        {true, 1, 4, 950, "inputCreate", 0x200, 1, "Couldn't GetProcAddress DInputCreate\r\n"},
        {true, 1, 4, 950, "coop", 0, 1, "Couldn't Set coop level\r\n"},
        {true, 1, 4, 950, "surface", 0x300, 1, "Couldn't CreateSurface\r\n"},
        {true, 1, 4, 950, "surface3", 0x300, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.platform << " " << c.major << " " << c.build << " " << c.failing);
        // A fresh object for each case, so the collected output starts empty.
        ScriptedSteps steps;
        steps.readable = c.readable;
        steps.platform = c.platform;
        steps.major = c.major;
        steps.build = c.build;
        steps.failing = c.failing;
        const DirectXVersion v = probeDirectXVersion(steps);
        EXPECT_EQ(v.version, c.version);
        EXPECT_EQ(v.platform, c.resultPlatform);
        EXPECT_EQ(steps.output, c.output);
    }
}

} // namespace
