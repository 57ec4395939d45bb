#include "world/fastarea/TrigTables.h"

#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

namespace {

TEST(TrigTablesTest, TablesHoldArcCosinesAnglesAndSines)
{
    TrigTables::build();
    const float pi = std::numbers::pi_v<float>;
    EXPECT_FLOAT_EQ(TrigTables::acos[0], pi / 2);
    EXPECT_FLOAT_EQ(TrigTables::acos[2048], pi / 3);
    EXPECT_EQ(TrigTables::acos[4096], 0.0f);
    EXPECT_EQ(TrigTables::angle[0], 4096);
    EXPECT_EQ(TrigTables::angle[2048], 2731); // 8192 / 3, rounded
    EXPECT_EQ(TrigTables::angle[4096], 1);    // 0 is kept out
    EXPECT_EQ(TrigTables::sine[0], 0.0f);
    EXPECT_FLOAT_EQ(TrigTables::sine[4096], 1.0f);
    EXPECT_NEAR(TrigTables::sine[8192], 0.0f, 1e-6);
    // The upper half holds the cosines of the first half's angles, counted down from the end.
    EXPECT_FLOAT_EQ(TrigTables::sine[16384], 1.0f);
    EXPECT_FLOAT_EQ(TrigTables::sine[16384 - 2048], std::sqrt(0.5f));
    EXPECT_NEAR(TrigTables::sine[16384 - 4096], 0.0f, 1e-3);
    EXPECT_FLOAT_EQ(TrigTables::sine[16384 - 6144], std::sqrt(0.5f));
}

} // namespace
