// Where the books were left: the journal's block of the processes file.

#include "ui/BookPlaces.h"

#include <cstdio>

#include <gtest/gtest.h>

#include "core/SaveStream.h"

namespace {

// The block as a file: the version, then the words given.
std::FILE* blockOf(std::uint32_t version, std::size_t words, std::int32_t fill)
{
    // The scope directs SaveStream to this file until the function returns. The rewind puts the
    // reader back at the version word.
    std::FILE* file = std::tmpfile();
    SaveStreamScope scope(file);
    SaveStream::writeU32(version);
    for (std::size_t i = 0; i < words; ++i)
        SaveStream::writeI32(fill);
    std::rewind(file);
    return file;
}

// Closes the file whatever the result, so a block can be passed straight in and must not be used
// afterwards.
bool load(BookPlaces& places, std::FILE* file)
{
    SaveStreamScope scope(file);
    const bool read = places.load();
    std::fclose(file);
    return read;
}

TEST(BookPlaces, RoundTripsThroughTheSaveStreamAndResetsForANewGame)
{
    BookPlaces places;
    places.rememberedPage[0] = 4;
    // The first and the last slot are set, so a block written one word short or shifted would not
    // compare equal.
    places.rememberedPage[BookPlaces::bookKinds - 1] = 9;
    places.rememberedSection = {3, 6};
    places.diaryDay = 12;
    std::FILE* file = std::tmpfile();
    {
        SaveStreamScope scope(file);
        places.save();
        EXPECT_FALSE(SaveStream::error);
    }
    // One version word, 4098 pages, two sections and the diary day: 4102 words of 4 bytes, 16408
    // in all.
    EXPECT_EQ(std::ftell(file), 4 * (1 + 4098 + 2 + 1));
    std::rewind(file);
    BookPlaces loaded;
    ASSERT_TRUE(load(loaded, file));
    EXPECT_EQ(loaded.rememberedPage, places.rememberedPage);
    EXPECT_EQ(loaded.rememberedSection, places.rememberedSection);
    EXPECT_EQ(loaded.diaryDay, 12);

    loaded.reset();
    EXPECT_EQ(loaded.rememberedPage, BookPlaces().rememberedPage);
    EXPECT_EQ(loaded.rememberedSection, (std::array<std::int32_t, 2>{0, 0}));
    EXPECT_EQ(loaded.diaryDay, -1);
}

TEST(BookPlaces, VersionZeroHasNoDiaryDayAndLaterVersionsOrShortBlocksAreRefused)
{
    BookPlaces places;
    places.diaryDay = 5;
    // With no word for the day in the block, the 5 set before has to survive.
    ASSERT_TRUE(load(places, blockOf(0, 4098 + 2, 7)));
    EXPECT_EQ(places.rememberedPage[100], 7);
    EXPECT_EQ(places.rememberedSection[1], 7);
    EXPECT_EQ(places.diaryDay, 5);

    // A version 1 block needs 4101 words after the version; the short one has 4100. The refused
    // blocks are filled with 1, so a 7 still in place shows that nothing was taken over from a
    // block that failed part way.
    const struct {
        const char* what;
        std::uint32_t version;
        std::size_t words;
    } refused[] = {{"version 2", 2, 4098 + 2 + 1}, {"short", 1, 4098 + 2}, {"empty", 1, 0}};
    for (const auto& c : refused) {
        EXPECT_FALSE(load(places, blockOf(c.version, c.words, 1))) << c.what;
        EXPECT_EQ(places.rememberedPage[100], 7) << c.what;
        EXPECT_EQ(places.diaryDay, 5) << c.what;
    }
}

} // namespace
