#include <gtest/gtest.h>

#include "core/RegistryManager.h"
#include "tests/support/TempDir.h"

namespace {

TEST(Registry, NamesMapCaseFreeToNumbers)
{
    RegistryManager registry;
    EXPECT_EQ(registryManager, &registry);
    registry.loadText("/ hard points\r\n"
                      "12 HEAD\r\n"
                      "14 left hand\r\n"
                      "0 ZERO\r\n"
                      "-3 NEGATIVE\r\n"
                      "20 Head\r\n"
                      "33 TORSO\n"       // a line ending in LF alone
                      "34 LAST");        // no line end at all
    EXPECT_EQ(registry.lookUp("head"), 20); // the later line wins
    EXPECT_EQ(registry.lookUp("HEAD"), 20);
    EXPECT_EQ(registry.lookUp("Left Hand"), 14);
    EXPECT_EQ(registry.lookUp("left"), 0);
    EXPECT_EQ(registry.lookUp("ZERO"), 0);
    EXPECT_EQ(registry.lookUp("NEGATIVE"), 0);
    EXPECT_EQ(registry.lookUp("torso"), 33);
    EXPECT_EQ(registry.lookUp("last"), 34);
    EXPECT_EQ(registry.lookUp("/ HARD POINTS"), 0);

    // A line without a blank takes its name from after the next blank, on a later line; that line's
    // own number is not read. Text without any blank left holds no name.
    registry.loadText("12\r\n7 B\r\n9 C\r\n4\r\n");
    EXPECT_EQ(registry.lookUp("B"), 12);
    EXPECT_EQ(registry.lookUp("C"), 9);
    EXPECT_EQ(registry.size(), 2u);

    // A comment without a line end ends the file; a name is cut at 255 characters.
    registry.loadText("5 " + std::string(300, 'n') + "\r\n/ open comment");
    EXPECT_EQ(registry.lookUp(std::string(255, 'N').c_str()), 5);
    EXPECT_EQ(registry.size(), 1u);
}

TEST(Registry, ReadsTheFileAndBucketsAsStored)
{
    testsupport::TempDir dir;
    testsupport::writeWholeFile(dir.file("registry.txt"), "7 SPINE\r\n");
    RegistryManager registry(dir.file("registry.txt"));
    EXPECT_EQ(registry.lookUp("spine"), 7);
    RegistryManager missing(dir.file("none.txt"));
    EXPECT_EQ(missing.size(), 0u);
    // "AB": 65 + (66 << 4) = 1121 = 21 x 53 + 8.
    EXPECT_EQ(RegistryManager::bucketOf("AB"), 8u);
    EXPECT_EQ(RegistryManager::bucketOf("\xC0"), static_cast<std::uint32_t>(-64) % 53);
}

} // namespace
