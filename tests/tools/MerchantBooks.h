#pragma once
// The sample texts' merchant lists, read from their book files: each list is a book whose item
// lines ("#<type> ...") name types of the sample world.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/TestPaths.h"
#include "tools/SampleTexts.h"
#include "tools/SampleWorld.h"

// Each list is a book of the sample texts with at least minGoods item lines, every one a listed type.
inline void expectMerchantListsOfTypes(const SampleWorld& world, const std::vector<int>& lists, int minGoods)
{
    SampleTexts texts;
    std::string error;
    ASSERT_TRUE(texts.parseFile(SAMPLE_TEXTS_SOURCE, error)) << error;
    for (int list : lists) {
        SCOPED_TRACE(testing::Message() << "merchant list " << list);
        const auto book = std::find_if(texts.books.begin(), texts.books.end(),
                                       [&](const SampleTexts::BookText& b) { return b.number == list; });
        ASSERT_NE(book, texts.books.end());
        std::ifstream in(texts.sourceFolder + "/" + book->file);
        ASSERT_TRUE(in);
        std::string line;
        int goods = 0;
        while (std::getline(in, line)) {
            if (line.empty() || line[0] != '#')
                continue;
            ++goods;
            EXPECT_NE(world.findType(std::stoi(line.substr(1))), nullptr) << line;
        }
        EXPECT_GE(goods, minGoods);
    }
}
