#include "scene/BitmapManager.h"

#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/CrashBox.h"

namespace {

class BitmapManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        previousSink_ = setLogSink([this](const char* text) { log_.emplace_back(text); });
    }
    void TearDown() override { setLogSink(previousSink_); }

    BitmapManager manager_{"bitmaps.flx", "info.flx"};
    std::vector<std::string> log_;
    LogSink previousSink_;
};

TEST_F(BitmapManagerTest, HandsOutEachIdOnceUntilNoneIsLeft)
{
    std::set<int> ids;
    std::set<std::uint32_t> words;
    for (int i = 0; i < BitmapManager::memoryTextureIdCount; ++i) {
        std::uint32_t word = 0;
        const int id = manager_.allocTextureId(word);
        ASSERT_GE(id, 8000);
        ASSERT_LE(id, 9023);
        EXPECT_TRUE(manager_.isTextureIdInUse(id));
        ids.insert(id);
        words.insert(word);
    }
    EXPECT_EQ(ids.size(), 1024u);
    EXPECT_EQ(words.size(), 1024u);
    EXPECT_TRUE(log_.empty());

    std::uint32_t word = 12345;
    EXPECT_EQ(manager_.allocTextureId(word), -1);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "Out of in memory texture ids!");

    manager_.resetTextureIds();
    for (int id = 8000; id <= 9023; ++id)
        ASSERT_FALSE(manager_.isTextureIdInUse(id)) << id;
    EXPECT_NE(manager_.allocTextureId(word), -1);
}

TEST_F(BitmapManagerTest, StoredBitmapLivesUntilItsIdIsReleasedWithItsWord)
{
    std::uint32_t word = 0;
    const int id = manager_.allocTextureId(word);
    ASSERT_NE(id, -1);
    EXPECT_EQ(manager_.getMemoryBitmap(id), nullptr);

    const std::vector<std::uint8_t> bytes = {1, 2, 3, 4, 5};
    manager_.setMemoryBitmap(id, word + 1, bytes); // not the id's word
    EXPECT_EQ(manager_.getMemoryBitmap(id), nullptr);
    manager_.setMemoryBitmap(id, word, bytes);
    ASSERT_NE(manager_.getMemoryBitmap(id), nullptr);
    EXPECT_EQ(*manager_.getMemoryBitmap(id), bytes);

    manager_.releaseTextureId(id, word + 1);
    EXPECT_TRUE(manager_.isTextureIdInUse(id)) << "a stale word releases nothing";
    manager_.releaseTextureId(id, word);
    EXPECT_FALSE(manager_.isTextureIdInUse(id));
    EXPECT_EQ(manager_.getMemoryBitmap(id), nullptr);

    // The id comes back with a new word; the old word no longer reaches it.
    std::uint32_t again = 0;
    ASSERT_EQ(manager_.allocTextureId(again), id);
    EXPECT_NE(again, word);
    EXPECT_EQ(manager_.getMemoryBitmap(id), nullptr);
    manager_.setMemoryBitmap(id, word, bytes);
    manager_.releaseTextureId(id, word);
    EXPECT_TRUE(manager_.isTextureIdInUse(id));
    EXPECT_EQ(manager_.getMemoryBitmap(id), nullptr);

    // Ids outside 8000..9023 are never in use.
    for (int outside : {-1, 0, 7999, 9024})
        EXPECT_EQ(manager_.getMemoryBitmap(outside), nullptr) << outside;
}

} // namespace
