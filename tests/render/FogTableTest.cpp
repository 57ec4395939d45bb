/*
 * Checks the fog tables of two back ends by replacing their output hooks with recorders. DeviceFog
 * and CardFog derive from the real classes, so setters build the tables as usual, while the render
 * states or card calls they cause land in a list in order. The two tables run opposite ways: the
 * DirectX one holds 255 for no fog and falls with depth, the Glide one holds 0 for no fog and
 * rises. Tests clear the list between steps, so each comparison covers only the calls since then.
 */
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "render/DirectXFogTable.h"
#include "render/GlideFogTable.h"

namespace fogtabletest {

// Render states sent to a device, in order.
class DeviceFog : public DirectXFogTable {
public:
    // The field is set first because hasDevice answers from it, and the state is sent afterwards
    // as for a newly created device.
    void attach(bool present)
    {
        device = present;
        sendStateToDevice();
    }

    bool device = true;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> sent;

protected:
    bool hasDevice() const override { return device; }
    void setRenderState(std::uint32_t state, std::uint32_t value) override { sent.emplace_back(state, value); }
};

// Card calls, in order.
class CardFog : public GlideFogTable {
public:
    std::vector<std::string> calls;

protected:
    void sendFogColour(std::uint32_t colour) override { calls.push_back("colour " + std::to_string(colour)); }
    // Only the fact of the upload is recorded; the tests read the contents through table().
    void sendFogTable(const std::uint8_t*) override { calls.push_back("table"); }
    void sendFogMode(int mode) override { calls.push_back("mode " + std::to_string(mode)); }
};

using Sent = std::vector<std::pair<std::uint32_t, std::uint32_t>>;
using Calls = std::vector<std::string>;

TEST(DirectXFogTableTest, LinearTableStepsBetweenSegmentsAndLimitsEachRise)
{
    DeviceFog fog;
    EXPECT_FLOAT_EQ(DirectXFogTable::fogTableW(40), 1024.0f);
    EXPECT_FLOAT_EQ(DirectXFogTable::fogTableW(39), 4096.0f / 5.0f);
    fog.setFogLinear(500.0f, 520.0f);
    // Each segment covers 16 entries, so segment 36 starts at entry 576. Its unlimited value is
    // 255 - 255 * (512 - 500) / 20 = 102, but its farther neighbour is 0, which caps it at 63.
    // Entry 577 lies one sixteenth of the way to that 0: 63 - 63 / 16 = 59.06, stored as 59.
    // Segments 35 and 34 then climb by 63 each, to 126 and 189.
    const auto& t = fog.table();
    // Segments 37 and farther lie beyond the end: full fog. Segment 36 (depth 512) would be 102 but
    // rises at most 63 over the next segment; entries step toward the next segment, rounding down.
    const std::pair<int, int> entries[] = {
        {1023, 0}, {608, 0}, {592, 0}, {576, 63}, {577, 59}, {591, 63 - 60}, {560, 126},
        {561, 122}, {575, 66}, {544, 189}, {0, 255},
    };
    for (auto [index, value] : entries)
        EXPECT_EQ(t[index], value) << "entry " << index;
}

TEST(DirectXFogTableTest, ExponentialTablesFollowTheirCurveAndRiseAtMostFourPerEntry)
{
    DeviceFog fog;
    fog.setFogExp(1.0f / 65535.0f); // a = i / 1023
    EXPECT_EQ(fog.table()[0], 255);
    EXPECT_EQ(fog.table()[511], 155);  // 255 e^-0.4995
    EXPECT_EQ(fog.table()[1023], 94); // 255 / e

    // With a density a hundred times higher the curve falls almost at once, far faster than 4 per
    // entry, so the limit has to shape the near end of the table.
    for (int power = 1; power <= 3; ++power) {
        if (power == 1)
            fog.setFogExp(100.0f / 65535.0f);
        else if (power == 2)
            fog.setFogExp2(100.0f / 65535.0f);
        else
            fog.setFogExp3(100.0f / 65535.0f);
        const auto& t = fog.table();
        bool limited = false;
        for (int i = 0; i < 1023; ++i) {
            EXPECT_LE(t[i], t[i + 1] + 4) << "power " << power << " entry " << i;
            // At least one step must be exactly 4; otherwise the limit check could pass on a curve
            // too gentle to need it.
            limited = limited || t[i] == t[i + 1] + 4;
        }
        EXPECT_TRUE(limited) << "power " << power;
        EXPECT_EQ(t[1023], 0) << "power " << power;
    }
}

TEST(DirectXFogTableTest, FogValuesComeFromTheTableOnlyWhileFogIsOn)
{
    DeviceFog fog;
    fog.setFogExp(1.0f / 65535.0f);
    // The table is already built here, but with fog off each fraction reads as 255, unfogged.
    for (float fraction : {0.0f, 0.5f, 1.0f, 1.5f})
        EXPECT_EQ(fog.getFogValue(fraction), 255);
    fog.enableFog(true);
    EXPECT_EQ(fog.getFogValue(0.0f), 255);
    EXPECT_EQ(fog.getFogValue(0.5f), fog.table()[512]);
    // Fractions outside 0 to 1 are clamped: 1.5 reads the last entry, 94, and -1 the first.
    EXPECT_EQ(fog.getFogValue(1.5f), 94);
    EXPECT_EQ(fog.getFogValue(-1.0f), fog.table()[0]);
}

TEST(DirectXFogTableTest, DeviceGetsColourAndEnableStateUnlessSuspended)
{
    DeviceFog fog;
    fog.setFogColour(0x123456);
    // Setting the same colour twice reaches the device once. In the recorded pairs, state 34
    // carries the colour and state 28 the enable flag.
    fog.setFogColour(0x123456);
    fog.enableFog(true);
    EXPECT_EQ(fog.sent, (Sent{{34, 0x123456}, {28, 1}}));

    fog.sent.clear();
    // While suspended, changes are remembered but not sent. Resuming sends the final values, the
    // enable flag before the colour.
    fog.suspendFog();
    fog.setFogColour(0xABCDEF);
    fog.disableFog();
    EXPECT_TRUE(fog.sent.empty());
    EXPECT_EQ(fog.getFogColour(), 0xABCDEFu);
    fog.resumeFog();
    EXPECT_EQ(fog.sent, (Sent{{28, 0}, {34, 0xABCDEF}}));

    fog.sent.clear();
    // Without a device the enable is only stored; attaching one later brings it up to date.
    fog.device = false;
    fog.enableFog(true);
    EXPECT_TRUE(fog.sent.empty());
    fog.attach(true);
    EXPECT_EQ(fog.sent, (Sent{{28, 1}, {34, 0xABCDEF}}));
}

TEST(GlideFogTableTest, LinearTableTruncatesAndLimitsEachDropTo63)
{
    CardFog fog;
    fog.setFogLinear(0.0f, 255.0f); // the value is the depth itself
    // Depths are cut to whole numbers: entry 31 lies at depth 204.8 and holds 204. Entry 32 lies
    // at 256, past the end, and is held at 255.
    const std::pair<int, int> entries[] = {{0, 1}, {3, 1}, {4, 2}, {30, 170}, {31, 204}, {32, 255}, {63, 255}};
    for (auto [index, value] : entries)
        EXPECT_EQ(fog.table()[index], value) << "entry " << index;

    fog.setFogLinear(1000.0f, 1001.0f);
    // Entry 39 lies at about 819, before the fog starts, and would be 0, but entries may differ by
    // at most 63 from the next farther one. The limit works back from 255 at entry 40: 192, 129,
    // 66, 3, then 0.
    const std::pair<int, int> steep[] = {{40, 255}, {39, 192}, {38, 129}, {37, 66}, {36, 3}, {35, 0}};
    for (auto [index, value] : steep)
        EXPECT_EQ(fog.table()[index], value) << "entry " << index;
    EXPECT_TRUE(fog.calls.empty()); // tables reach the card only while fog is on
}

TEST(GlideFogTableTest, CardCallsFollowEnableStateAndMode)
{
    CardFog fog;
    fog.setFogColour(0x102030);
    fog.enableFog(true);
    // The colour is 0x102030 in decimal. Enabling sends colour and table before the mode that
    // turns fog on.
    EXPECT_EQ(fog.calls, (Calls{"colour 1056816", "table", "mode 2"}));
    fog.calls.clear();
    // A constant fills the table with one value and uploads it, since fog is on. Selecting mode 2
    // again causes no call because it is already set; only the change to 3 reaches the card.
    fog.setFogConstant(7);
    fog.setFogMode(2);
    fog.setFogMode(3);
    EXPECT_EQ(fog.calls, (Calls{"table", "mode 514"}));
    EXPECT_EQ(fog.table()[63], 7);

    fog.calls.clear();
    fog.disableFog();
    fog.enableFog(true); // mode 3 enables without a mode call
    EXPECT_EQ(fog.calls, (Calls{"mode 0", "colour 1056816", "table"}));
    EXPECT_TRUE(fog.isEnabled());

    fog.calls.clear();
    fog.suspendFog();
    // Unlike the DirectX class, a suspended Glide table does not take the disable: isEnabled stays
    // true.
    fog.enableFog(false);
    fog.setFogColour(1);
    EXPECT_TRUE(fog.calls.empty());
    EXPECT_TRUE(fog.isEnabled());
}

TEST(GlideFogTableTest, ExponentialTablesRiseWithDepth)
{
    CardFog fog;
    fog.setFogExp(0.001f);
    // 255 - 255 e^(-w density), truncated: w(0) = 1, w(40) = 1024.
    EXPECT_EQ(fog.table()[0], 0);
    // 255 - 255 * e^-1.024 is about 163.4, stored as 163. The cubed curve below is rounded
    // instead: about 167.9 becomes 168, where truncation would give 167.
    EXPECT_EQ(fog.table()[40], static_cast<int>(255.0 - 255.0 * std::exp(-1.024)));
    fog.setFogExp3(0.001f);
    EXPECT_EQ(fog.table()[40], static_cast<int>(std::round(255.0 - 255.0 * std::exp(-std::pow(1.024, 3)))));
    for (int i = 0; i < 63; ++i)
        EXPECT_GE(fog.table()[i], fog.table()[i + 1] - 63);
}

} // namespace fogtabletest
