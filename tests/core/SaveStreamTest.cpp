/*
 * Covers the stream that SaveStream keeps as static state: a current file and an error flag. A
 * SaveStreamScope installs a file with a clear flag and puts the previous pair back when it ends,
 * so each test opens a scope before any transfer. Once the flag is set, reads and writes fail
 * without touching the file.
 */
#include "core/SaveStream.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "tests/support/MemoryFile.h"

namespace {

using testsupport::Bytes;
using testsupport::contentsOf;
using testsupport::File;
using testsupport::fileWith;

TEST(SaveStream, AShortReadFailsEveryLaterTransfer)
{
    File in = fileWith(Bytes{1, 0, 0, 0, 2, 0});
    SaveStreamScope scope(in.get());
    std::uint32_t first = 0;
    std::uint32_t second = 7;
    EXPECT_TRUE(SaveStream::readU32(first));
    EXPECT_EQ(first, 1u);
    EXPECT_FALSE(SaveStream::error);
    // A count of 0 is no transfer and no error.
    EXPECT_EQ(SaveStream::read(&second, 4, 0), 0u);
    EXPECT_FALSE(SaveStream::error);
    // Four bytes are wanted and two are left. The read has to fail, set the flag and leave second
    // at 7 instead of half filled.
    EXPECT_FALSE(SaveStream::readU32(second));
    EXPECT_EQ(second, 7u);
    EXPECT_TRUE(SaveStream::error);
    // The two bytes still in the file are not read once the stream has failed.
    std::uint16_t rest = 9;
    EXPECT_FALSE(SaveStream::readU16(rest));
    EXPECT_EQ(rest, 9u);
}

TEST(SaveStream, WritesAreLittleEndianAndStopAfterAFailure)
{
    File out(std::tmpfile());
    {
        SaveStreamScope scope(out.get());
        EXPECT_TRUE(SaveStream::writeU32(0x04030201u));
        EXPECT_TRUE(SaveStream::writeU16(0x0605));
        EXPECT_TRUE(SaveStream::writeF32(1.0f));
        SaveStream::error = true;
        EXPECT_FALSE(SaveStream::writeI32(-1));
    }
    // 1.0f is 0x3F800000, stored low byte first. The refused -1 adds nothing after these ten
    // bytes.
    EXPECT_EQ(contentsOf(out.get()), (Bytes{1, 2, 3, 4, 5, 6, 0, 0, 0x80, 0x3F}));
}

TEST(SaveStream, NoFileIsAFailureAndTheScopeGivesThePreviousStreamBack)
{
    File outer(std::tmpfile());
    SaveStreamScope scope(outer.get());
    SaveStream::error = true;
    {
        SaveStreamScope inner(nullptr);
        // The inner scope starts with a clear flag although the outer stream has already failed.
        EXPECT_FALSE(SaveStream::error);
        EXPECT_FALSE(SaveStream::writeU32(1));
        EXPECT_TRUE(SaveStream::error);
    }
    EXPECT_EQ(SaveStream::current, outer.get());
    EXPECT_TRUE(SaveStream::error);
}

} // namespace
