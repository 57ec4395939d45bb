#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/HashTableFile.h"
#include "core/HashTableWriter.h"

namespace {

CrcTable gameCrcs()
{
    CrcTable crcs;
    buildCrcTable(crcs, 0x04C11DB7u);
    return crcs;
}

TEST(HashTable, CrcAndBuckets)
{
    const CrcTable crcs = gameCrcs();
    EXPECT_EQ(crc32("123456789", 9, crcs), 0xFC891918u); // the published check value of the variant
    const std::uint8_t abc[] = {0x61, 0x62, 0x63, 0x00};
    EXPECT_NE(crc32(abc, 4, crcs), crc32(abc, 3, crcs));
    EXPECT_EQ(hashString("abc", 53), 35u);
    EXPECT_EQ(hashString("abc", 0), 0u);
}

TEST(HashTable, LookupByBucketAndCrc)
{
    HashTableFile table;
    const std::vector<std::uint8_t> bytes = HashTableWriter::fileBytes({{"abc", 7}, {"hello", 9}, {"abc", 8}}, 53);
    ASSERT_TRUE(table.parse(bytes.data(), bytes.size()));
    const CrcTable crcs = gameCrcs();
    std::int32_t value = 0;
    EXPECT_TRUE(table.lookup(crcs, "abc", value));
    EXPECT_EQ(value, 7); // the first of two equal keys
    EXPECT_TRUE(table.lookup(crcs, "hello", value));
    EXPECT_EQ(value, 9);
    EXPECT_FALSE(table.lookup(crcs, "ab", value));

    // An entry filed under bucket 35 but carrying bucket 36 is never found.
    std::vector<std::uint8_t> moved = HashTableWriter::fileBytes({{"abc", 7}}, 53);
    const std::size_t entryAt = 4 + 35 * 4 + 4;
    moved[entryAt] = 36;
    ASSERT_TRUE(table.parse(moved.data(), moved.size()));
    EXPECT_FALSE(table.lookup(crcs, "abc", value));
}

TEST(HashTable, DamagedFilesAreRefused)
{
    const std::vector<std::uint8_t> good = HashTableWriter::fileBytes({{"abc", 7}, {"x", 1}}, 5);
    HashTableFile table;
    ASSERT_TRUE(table.parse(good.data(), good.size()));
    // Every cut of the file is refused rather than read past its end.
    for (std::size_t size = 0; size < good.size(); ++size)
        EXPECT_FALSE(table.parse(good.data(), size)) << size;
    // Counts the file cannot hold do not drive allocation.
    std::vector<std::uint8_t> huge = good;
    huge[3] = 0x7F;
    EXPECT_FALSE(table.parse(huge.data(), huge.size()));
    std::vector<std::uint8_t> negative = good;
    negative[4 + 3] = 0x80;
    EXPECT_FALSE(table.parse(negative.data(), negative.size()));
    EXPECT_TRUE(table.empty());
    EXPECT_FALSE(table.load("/nonexistent/text.dat"));
}

TEST(HashTable, AMissingFileIsNamedOnALineOfItsOwn)
{
    HashTableFile table;
    ::testing::internal::CaptureStdout();
    EXPECT_FALSE(table.load("/nonexistent/text.dat"));
    EXPECT_EQ(::testing::internal::GetCapturedStdout(),
              "\nERROR: Couldn't open hash table datafile /nonexistent/text.dat\n");
}

} // namespace
