#pragma once
// Settling a flyer bound for its perch in test worlds, where it cannot come down.

#include <cstdint>
#include <cstdio>

#include <gtest/gtest.h>

#include "core/SaveStream.h"
#include "creatures/flying/FlyingCombatant.h"
#include "world/ItemHandle.h"

// Settles the flyer, in its perch state, on the perch it holds. Its controller has no cylinder to
// be close with, so the flyer's record saved perched (the flags are the fifth word from the end)
// stands in for the landing: loaded, it has landed, and its next approach perches it.
inline void settleFlyerOnPerch(FlyingCombatant& flyer)
{
    ASSERT_EQ(flyer.flightState, FlyingCombatant::Perch);
    // The perch's handle row outlives the flyer's own release of it while loading, as the game's
    // handle table does when a save is read.
    const ItemHandle perch = flyer.perch();
    ASSERT_NE(perch.get(), nullptr);
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        SaveStreamScope scope(file);
        ASSERT_TRUE(flyer.save(file));
        std::fseek(file, -20, SEEK_END);
        const std::uint32_t flags = flyer.flightFlags | FlyingCombatant::Perched;
        std::fwrite(&flags, 4, 1, file);
        std::rewind(file);
        ASSERT_TRUE(flyer.load(file));
    }
    std::fclose(file);
    ASSERT_TRUE(flyer.flightFlags & FlyingCombatant::Landed);
    flyer.approachPerch();
    ASSERT_TRUE(flyer.flightFlags & FlyingCombatant::Perched);
    ASSERT_EQ(flyer.flightState, FlyingCombatant::Perch);
    ASSERT_EQ(flyer.perch().get(), perch.get());
}
