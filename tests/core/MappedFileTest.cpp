#include "core/MappedFile.h"

#include <cstring>
#include <filesystem>
#include <string>

#include <gtest/gtest.h>
#include <unistd.h>

#include "tests/support/TempDir.h"

namespace {

constexpr win::DWORD ReadWrite = win::GENERIC_READ | win::GENERIC_WRITE;

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t n = 0; n < size; ++n)
        bytes[n] = static_cast<char>(n * 7 + 3);
    return bytes;
}

class MappedFileTest : public ::testing::Test {
protected:
    testsupport::TempDir folder_;
    const std::int32_t page_ = static_cast<std::int32_t>(sysconf(_SC_PAGESIZE));
};

TEST_F(MappedFileTest, NewFileNeedsASizeAndIsCreatedOnePageLong)
{
    const std::string path = folder_.file("new.bin");
    MappedFile unsized;
    EXPECT_FALSE(unsized.open(path.c_str(), ReadWrite, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_FALSE(unsized.isOpen());
    EXPECT_FALSE(std::filesystem::exists(path));

    MappedFile sized(nullptr, 100);
    ASSERT_TRUE(sized.open(path.c_str(), ReadWrite, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(sized.size(), static_cast<std::uint32_t>(page_));
    EXPECT_EQ(sized.tell(), static_cast<std::uint32_t>(page_));
    EXPECT_TRUE(sized.atEnd());
    EXPECT_EQ(std::filesystem::file_size(path), static_cast<std::uintmax_t>(page_));
}

TEST_F(MappedFileTest, ExistingFileIsMappedAtItsLengthAndTransfersClipToTheView)
{
    const std::string path = folder_.file("data.bin");
    const std::string bytes = pattern(10000);
    testsupport::writeWholeFile(path, bytes);

    MappedFile file;
    ASSERT_TRUE(file.open(path.c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL));
    EXPECT_EQ(file.size(), 10000u);
    EXPECT_EQ(file.tell(), 0u);
    EXPECT_EQ(std::memcmp(file.data(), bytes.data(), bytes.size()), 0);

    EXPECT_EQ(file.seek(50, 0), 50u);
    EXPECT_EQ(file.seek(10000, 0), 0xFFFFFFFFu);
    EXPECT_EQ(file.seek(-1, 1), 49u);
    EXPECT_EQ(file.seek(-60, 1), 0xFFFFFFFFu);
    EXPECT_EQ(file.tell(), 49u);
    EXPECT_EQ(file.seek(-1, 2), 9999u);

    char buffer[100] = {};
    EXPECT_EQ(file.read(buffer, 100, 9980), 20u);
    EXPECT_EQ(std::memcmp(buffer, bytes.data() + 9980, 20), 0);
    EXPECT_TRUE(file.atEnd());
    EXPECT_EQ(file.read(buffer, 100, -1), 0u);

    EXPECT_EQ(file.write("x", 1, 0), 0u);
    EXPECT_EQ(file.writeLong(1, 0), 0u);
    EXPECT_FALSE(file.lock(1, 0));
    EXPECT_FALSE(file.truncate(0));
    file.close();
    EXPECT_FALSE(file.isOpen());
    EXPECT_EQ(testsupport::readWholeFile(path), bytes);
}

TEST_F(MappedFileTest, WritesReachTheFileAndCopiesStayInsideTheViews)
{
    const std::string path = folder_.file("rw.bin");
    testsupport::writeWholeFile(path, pattern(64));
    const std::string source = folder_.file("source.bin");
    testsupport::writeWholeFile(source, "ABCDEFGH");
    {
        MappedFile file;
        ASSERT_TRUE(file.open(path.c_str(), ReadWrite, 0, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL));
        EXPECT_EQ(file.writeLong(0x11223344u, 0), 4u);
        EXPECT_EQ(file.tell(), 4u);
        EXPECT_EQ(file.write("tail!", 5, 62), 2u);

        // Within the view, clipped to the destination's end.
        EXPECT_EQ(file.copyBetween(0, 2, 100, nullptr), 62u);
        EXPECT_EQ(file.tell(), 64u);

        File input(source.c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, win::FILE_ATTRIBUTE_NORMAL);
        EXPECT_EQ(file.copyRange(0, 60, 8, &input), 4u);
        EXPECT_EQ(file.tell(), 64u);
        EXPECT_EQ(file.copyRange(0, 10, 0, &input), 0u);
        EXPECT_EQ(file.copyRange(0, 10, 4, nullptr), 0u);
    }
    const std::string written = testsupport::readWholeFile(path);
    ASSERT_EQ(written.size(), 64u);
    EXPECT_EQ(written.substr(0, 4), std::string("\x44\x33\x44\x33", 4));
    EXPECT_EQ(written.substr(60, 4), "ABCD");
}

TEST_F(MappedFileTest, CopyBetweenClipsToBothViewsAndAllowsOverlap)
{
    MappedFile small(nullptr, 16);
    MappedFile large(nullptr, page_ * 2);
    ASSERT_TRUE(small.open(nullptr, ReadWrite, 0, 0, 0));
    ASSERT_TRUE(large.open(nullptr, ReadWrite, 0, 0, 0));
    EXPECT_EQ(small.size(), static_cast<std::uint32_t>(page_));
    const std::string bytes = pattern(32);
    ASSERT_EQ(large.write(bytes.data(), 32, 0), 32u);

    // Overlapping move inside one view.
    EXPECT_EQ(large.copyBetween(0, 4, 32, nullptr), 32u);
    EXPECT_EQ(std::memcmp(large.data() + 4, bytes.data(), 32), 0);
    EXPECT_EQ(large.tell(), 36u);

    // From the large view's last bytes: clipped to what the source holds.
    EXPECT_EQ(small.copyBetween(page_ * 2 - 10, 0, 100, &large), 10u);
    // Into the small view's last bytes: clipped to the destination.
    EXPECT_EQ(small.copyBetween(0, page_ - 3, 100, &large), 3u);
    EXPECT_EQ(small.copyBetween(page_ * 2, 0, 10, &large), 0u);
}

TEST_F(MappedFileTest, ReadLineStopsAtTheZeroOrTheCapacity)
{
    MappedFile file(nullptr, 64);
    ASSERT_TRUE(file.open(nullptr, ReadWrite, 0, 0, 0));
    ASSERT_EQ(file.write("first\0second-long-line", 23, 0), 23u);
    char buffer[8];
    EXPECT_STREQ(file.readLine(buffer, sizeof buffer, 0), "first");
    EXPECT_EQ(file.tell(), 6u);
    EXPECT_STREQ(file.readLine(buffer, sizeof buffer, -1), "second-");
    EXPECT_EQ(file.tell(), 13u);
    EXPECT_EQ(file.readLine(buffer, 0, -1), nullptr);
}

TEST_F(MappedFileTest, RefusesSharedWritableMappingsAndAnonymousMappingsWithoutASize)
{
    MappedFile file(nullptr, 100);
    EXPECT_FALSE(file.open(nullptr, ReadWrite, win::FILE_SHARE_READ, 0, 0));
    MappedFile unsized;
    EXPECT_FALSE(unsized.open(nullptr, ReadWrite, 0, 0, 0));
}

TEST(MappedFileName, UpperCasesThePathAndReplacesBackslashes)
{
    EXPECT_EQ(MappedFile::mappingName("C:\\game\\static\\terrain.5"), "MMF_C:_GAME_STATIC_TERRAIN.5");
}

TEST(MappedFilePage, RoundsUpToTheNextWholePage)
{
    MappedFile file;
    const auto page = static_cast<std::int32_t>(sysconf(_SC_PAGESIZE));
    std::int32_t value = 1;
    file.roundUpToPage(value);
    EXPECT_EQ(value, page);
    value = page;
    file.roundUpToPage(value);
    EXPECT_EQ(value, page * 2);
    int local = 0;
    auto* aligned = static_cast<char*>(MappedFile::alignToGranularity(&local));
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(aligned) % static_cast<std::uintptr_t>(page), 0u);
    EXPECT_LE(aligned, reinterpret_cast<char*>(&local));
}

} // namespace
