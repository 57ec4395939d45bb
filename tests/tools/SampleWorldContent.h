#pragma once
// A fixture over the sample world's readable source: the world parsed, map 14, and look-ups of its
// trigger scripts and NPC records.

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "tools/SampleNpcs.h"
#include "tools/SampleWorld.h"

class SampleWorldContent : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(world.parseFile(SAMPLE_WORLD_SOURCE, error)) << error;
        for (const SampleWorld::Map& m : world.maps)
            map = m.number == 14 ? &m : map;
        ASSERT_NE(map, nullptr);
    }
    const SampleWorld::TriggerScript* script(int id) const
    {
        for (const SampleWorld::TriggerScript& s : world.triggerScripts)
            if (s.id == id)
                return &s;
        return nullptr;
    }
    std::map<int, const SampleNpcs::Npc*> recordsByNumber() const
    {
        std::map<int, const SampleNpcs::Npc*> records;
        for (const SampleNpcs::Npc& npc : world.npcs)
            records[npc.number] = &npc;
        return records;
    }

    SampleWorld world;
    const SampleWorld::Map* map = nullptr;
};
