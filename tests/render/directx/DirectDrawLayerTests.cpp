// The result texts, the two enumeration callbacks and the report without a rasterizer.

#include "render/DirectDrawRasterizer.h"
#include "render/DirectXResultText.h"

#include "platform/gfx/DirectDraw.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace {

TEST(DirectXResults, TableHoldsEveryCodeWithItsText)
{
    // The exact count pins the table, so an entry added or dropped by accident fails here even
    // when none of the sampled codes below is touched.
    EXPECT_EQ(directXResultCount(), 182u);
    const struct {
        gfx::Result code;
        const char* text;
    } cases[] = {
        {0x887601C2u, "Access to this surface is being refused because the surface is gone."},
        {0x88760005u, "This object is already initialized\n"},
        {0x8876017Cu, " DirectDraw does not have enough video memory to perform the operation."},
        {0x887602C3u, "D3DERR_DEVICEAGGREGATED"},
        {0x88760826u, "D3DERR_CONFLICTINGTEXTUREPALETTE"},
        {0x80004001u, "Action not supported."},
        {0x80004005u, "Generic failure"},
    };
    for (const auto& c : cases)
        EXPECT_STREQ(directXResultText(c.code), c.text);
    // Two of these sit right beside table entries (0x88760827 follows 0x88760826), so a lookup
    // that settled for the nearest code would be caught. An unknown code gives a null pointer, not
    // an empty text, and 0 counts as unknown too.
    for (gfx::Result unknown : {0u, 0x88760001u, 0x88760827u, 0x80004002u})
        EXPECT_EQ(directXResultText(unknown), nullptr);
    // The device layer's own results read as the texts of their codes.
    EXPECT_NE(directXResultText(gfx::kWasStillDrawing), nullptr);
    EXPECT_NE(directXResultText(gfx::kSceneNotInScene), nullptr);
}

TEST(DirectXResults, ReportShowsOnlyKnownCodes)
{
    EXPECT_TRUE(showDirectXResult(0x887601C2u));
    EXPECT_FALSE(showDirectXResult(0x12345678u));
}

TEST(DirectDrawEnumeration, DeepestPureZFormatWinsAndTheFirstOfEqualDepthsStays)
{
    gfx::PixelFormat best;
    // The second offer is the deepest at 32 bits but carries the extra flag 0x4000, so it must
    // lose to the 24-bit ones.
    gfx::PixelFormat offered[] = {
        {32, gfx::kPfZBuffer, 0, 16, 0, 0xFFFF, 0, 0},
        {32, gfx::kPfZBuffer | 0x4000, 0, 32, 8, 0xFFFFFF00u, 0xFF, 0},
        {32, gfx::kPfZBuffer, 0, 24, 0, 0xFFFFFF, 0, 0},
        {32, gfx::kPfZBuffer, 0, 24, 0, 0xFFFFFE, 0, 0},
    };
    // The callback answers true even for a format it passes over, since a false answer would end
    // the enumeration early.
    for (gfx::PixelFormat& f : offered)
        EXPECT_TRUE(deepestZBufferFormat(&f, &best));
    EXPECT_EQ(best.bitCount, 24u);
    // Only the mask tells the two 24-bit offers apart: 0xFFFFFF came first and must not be
    // replaced by 0xFFFFFE.
    EXPECT_EQ(best.greenMask, 0xFFFFFFu);
}

TEST(DirectDrawEnumeration, DriverListHoldsDevicesInReverseOrder)
{
    std::list<std::string> names;
    addDriverToList(nullptr, "First", "one", &names, nullptr);
    addDriverToList(nullptr, "Second", "two", &names, nullptr);
    EXPECT_EQ(names, (std::list<std::string>{"Second (two)", "First (one)"}));
    names.clear();
    // The same callback now runs through the real enumeration, with the list passed as its context
    // pointer.
    gfx::directDrawEnumerateEx(addDriverToList, &names, 7);
    EXPECT_EQ(names, (std::list<std::string>{"OpenGL display (display)"}));
}

} // namespace
