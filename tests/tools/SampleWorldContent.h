#pragma once
// A fixture over the sample world's readable source: the world parsed, map 14, and look-ups of its
// trigger scripts, NPC records and merchant lists.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tools/SampleNpcs.h"
#include "tools/SampleTexts.h"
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

    // The item types merchant list n (a book of the sample texts) lists, in its order; a failure
    // when the texts or the list cannot be read.
    ::testing::AssertionResult merchantGoods(int list, std::vector<int>& types) const
    {
        SampleTexts texts;
        std::string error;
        if (!texts.parseFile(SAMPLE_TEXTS_SOURCE, error))
            return ::testing::AssertionFailure() << error;
        const auto book = std::find_if(texts.books.begin(), texts.books.end(),
                                       [&](const SampleTexts::BookText& b) { return b.number == list; });
        if (book == texts.books.end())
            return ::testing::AssertionFailure() << "no merchant list " << list;
        std::ifstream in(texts.sourceFolder + "/" + book->file);
        if (!in)
            return ::testing::AssertionFailure() << "no file " << book->file;
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line[0] == '#')
                types.push_back(std::stoi(line.substr(1)));
        return ::testing::AssertionSuccess();
    }

    SampleWorld world;
    const SampleWorld::Map* map = nullptr;
};
