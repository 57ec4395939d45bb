/*
 * Checks that duplicateString returns a separate copy to be released with std::free, and that
 * upperCaseString changes its argument in place and returns it; both give null for null.
 */
#include "core/StringUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

TEST(StringUtilTest, DuplicateIsAnIndependentCopy)
{
    char text[] = "Moonshade";
    char* copy = duplicateString(text);
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, text);
    text[0] = 'X';
    EXPECT_STREQ(copy, "Moonshade");
    std::free(copy);

    char* empty = duplicateString("");
    ASSERT_NE(empty, nullptr);
    EXPECT_STREQ(empty, "");
    std::free(empty);
    EXPECT_EQ(duplicateString(nullptr), nullptr);
}

TEST(StringUtilTest, UpperCaseTouchesOnlyLettersAtoZ)
{
    // The bytes 0xE4 and 0x7F lie outside A to Z and must survive.
    char text[] = "abz AZ 09_{}\xe4\x7f";
    EXPECT_EQ(upperCaseString(text), text);
    EXPECT_STREQ(text, "ABZ AZ 09_{}\xe4\x7f");
    EXPECT_EQ(upperCaseString(nullptr), nullptr);
}

} // namespace
