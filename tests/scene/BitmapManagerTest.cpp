/*
 * Exercises BitmapManager on archives written to a temporary directory and on bitmaps handed to it
 * in memory. makeBitmap builds the input and frameOf cuts the expected frame bytes out of that
 * same input, so reads are compared without the manager's own parsing. The fixture collects log
 * lines and writes the archive pair. The tests cover the life of in-memory ids, frame and mip
 * reads, damaged tables, and managers opened for writing.
 */
#include "scene/BitmapManager.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/BitmapFrameHeader.h"
#include "core/BitmapHeader.h"
#include "core/CrashBox.h"
#include "core/FlexFile.h"
#include "core/detail/LittleEndian.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t Texels16 = 0x400;

// One raw frame: header, row table, then the full-size level and `mips` further levels, each texel
// holding its byte offset's low byte plus the frame number.
Bytes makeFrame(int width, int height, int mips, bool sixteen, int number)
{
    const int texel = sixteen ? 2 : 1;
    Bytes frame(20 + 4 * static_cast<std::size_t>(height), 0);
    detail::storeU32(frame, 0, (sixteen ? Texels16 : 0) | 0x20000000u);
    detail::storeU32(frame, 4, static_cast<std::uint32_t>(width));
    detail::storeU32(frame, 8, static_cast<std::uint32_t>(height));
    // No texel has been appended yet, so frame.size() is still the header plus the row table. For
    // 64 x 32 with 2-byte texels that is 148, which puts row 0 at 148 and row 1 at 276.
    for (int row = 0; row < height; ++row)
        detail::storeU32(frame, 20 + 4 * static_cast<std::size_t>(row), static_cast<std::uint32_t>(frame.size() + static_cast<std::size_t>(row * width * texel)));
    // Levels follow one another without padding, each halving both sides: 64 x 32 takes 4096 bytes
    // at two bytes a texel and its next level 1024. The row table covers the full-size level
    // alone.
    for (int k = 0; k <= mips; ++k)
        for (int i = 0; i < (width >> k) * (height >> k) * texel; ++i)
            frame.push_back(static_cast<std::uint8_t>(frame.size() + static_cast<std::size_t>(number)));
    return frame;
}

Bytes makeBitmap(int frames, int width, int height, int mips, bool sixteen)
{
    Bytes bitmap(16 + 8 * static_cast<std::size_t>(frames), 0);
    detail::storeU16(bitmap, 0, static_cast<std::uint16_t>(width));
    bitmap[2] = static_cast<std::uint8_t>(mips);
    detail::storeU16(bitmap, 4, static_cast<std::uint16_t>(height));
    detail::storeU16(bitmap, 8, static_cast<std::uint16_t>(frames));
    // The top byte holds the last frame's index, so three frames store 2. The 6 and 5 are
    // constants and do not follow the width and height arguments.
    detail::storeU32(bitmap, 12, static_cast<std::uint32_t>(frames - 1) << 24 | 6u << 12 | 5u << 16);
    for (int f = 0; f < frames; ++f) {
        const Bytes frame = makeFrame(width, height, mips, sixteen, f);
        // The offset has to be taken before the insert below, while bitmap.size() is still the
        // place where this frame will start. It counts from the start of the bitmap.
        detail::storeU32(bitmap, 16 + 8 * static_cast<std::size_t>(f), static_cast<std::uint32_t>(bitmap.size()));
        detail::storeU32(bitmap, 20 + 8 * static_cast<std::size_t>(f), static_cast<std::uint32_t>(frame.size()));
        bitmap.insert(bitmap.end(), frame.begin(), frame.end());
    }
    return bitmap;
}

std::string text(const Bytes& bytes)
{
    // Built from a range, so the string keeps zero bytes and the full length.
    return {bytes.begin(), bytes.end()};
}

Bytes frameOf(const Bytes& bitmap, int index)
{
    // Offset and size come from the bitmap's own table without a range check, so the index must
    // name an existing frame of an undamaged bitmap.
    const std::size_t offset = detail::loadU32(bitmap, 16 + 8 * static_cast<std::size_t>(index));
    const std::size_t size = detail::loadU32(bitmap, 20 + 8 * static_cast<std::size_t>(index));
    return {bitmap.begin() + static_cast<long>(offset), bitmap.begin() + static_cast<long>(offset + size)};
}

class BitmapManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The sink captures this, so TearDown has to put the previous one back before the fixture
        // is destroyed.
        previousSink_ = setLogSink([this](const char* line) { log_.emplace_back(line); });
    }
    void TearDown() override { setLogSink(previousSink_); }

    // An archive with the texture at entry 3 and a 1-frame 8-bit bitmap at entry 0, and an info
    // archive describing entry 3 only.
    void writeArchives(const Bytes& texture)
    {
        testsupport::ArchiveWriter bitmaps(8000);
        // Entry 0 is deliberately unlike the texture in size and depth, so a read that falls back
        // to it can be told from a read of entry 3.
        bitmaps.entry(0, text(makeBitmap(1, 4, 2, 0, false))).entry(3, text(texture));
        ASSERT_TRUE(bitmaps.writeTo(dir_.file("bitmaps.flx")));
        Bytes info(BitmapInfo::StoredSize, 0);
        info[15] = 1;              // valid
        info[10] = 1;              // 16-bit texels
        info[8] = 1;               // mip levels
        // This is the frame count. The info describes three frames whatever texture is passed in.
        detail::storeU16(info, 44, 3);
        testsupport::ArchiveWriter infos(8000);
        infos.entry(3, text(info));
        ASSERT_TRUE(infos.writeTo(dir_.file("info.flx")));
    }

    testsupport::TempDir dir_;
    std::vector<std::string> log_;
    LogSink previousSink_;
};

// An in-memory id goes through allocation, release and flush before it can be handed out again,
// and the word given at allocation proves who owns it.
TEST_F(BitmapManagerTest, ReleasedIdsWaitForTheFlushAndIdsRunOutAt9023)
{
    // Neither file exists; handing out ids does not depend on the archives.
    BitmapManager manager(dir_.file("none.flx"), dir_.file("none-info.flx"));
    std::set<int> ids;
    std::set<std::uint32_t> words;
    // Ids 8000 to 9022 make 1023. The two sets show that neither an id nor a word is repeated.
    for (int i = 0; i < 1023; ++i) {
        std::uint32_t word = 0;
        const int id = manager.allocTextureId(word);
        ASSERT_GE(id, 8000);
        ASSERT_LE(id, 9022);
        ids.insert(id);
        words.insert(word);
    }
    EXPECT_EQ(ids.size(), 1023u);
    EXPECT_EQ(words.size(), 1023u);
    EXPECT_TRUE(log_.empty());
    std::uint32_t word = 12345;
    EXPECT_EQ(manager.allocTextureId(word), -1);
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_EQ(log_[0], "Out of in memory texture ids!");

    // After the reset numbering starts again at 8000, although nothing was released one by one.
    manager.resetTextureIds();
    std::uint32_t first = 0;
    ASSERT_EQ(manager.allocTextureId(first), 8000);
    std::uint32_t second = 0;
    ASSERT_EQ(manager.allocTextureId(second), 8001);
    manager.releaseTextureId(8000, first + 99);   // a stale word releases nothing
    std::vector<int> released;
    EXPECT_FALSE(manager.getReleasedIds(released));
    manager.releaseTextureId(8000, first);
    EXPECT_FALSE(manager.isTextureIdInUse(8000));
    std::uint32_t third = 0;
    // 8000 is already released but not flushed, so the next id is 8002. Whoever still uses the old
    // texture can learn of the release through getReleasedIds before the id changes hands.
    EXPECT_EQ(manager.allocTextureId(third), 8002) << "a released id waits for the flush";
    ASSERT_TRUE(manager.getReleasedIds(released));
    EXPECT_EQ(released, std::vector<int>{8000});
    EXPECT_EQ(manager.flushReleasedIds(), 1);
    EXPECT_FALSE(manager.getReleasedIds(released));
    std::uint32_t fourth = 0;
    EXPECT_EQ(manager.allocTextureId(fourth), 8000);
    // The reused id comes with a new word, so a late release with the old word no longer matches
    // it.
    EXPECT_NE(fourth, first);

    // 7999 and 9023 are the nearest ids on either side of the in-memory range; lookups there give
    // null.
    for (int outside : {-1, 0, 7999, 9023, 9024})
        EXPECT_EQ(manager.getMemoryBitmap(outside), nullptr) << outside;
}

TEST_F(BitmapManagerTest, FramesAndMipLevelsOfArchiveAndMemoryBitmaps)
{
    const Bytes texture = makeBitmap(3, 64, 32, 1, true);
    writeArchives(texture);
    BitmapManager manager(dir_.file("bitmaps.flx"), dir_.file("info.flx"));
    EXPECT_TRUE(manager.infosLoaded());
    // getInfo has a const and a non-const overload; as_const picks the const one, which a plain
    // call on this manager would not reach.
    ASSERT_NE(std::as_const(manager).getInfo(3), nullptr);
    EXPECT_EQ(manager.frameCount(3), 3);
    EXPECT_EQ(std::as_const(manager).getInfo(4), nullptr);
    ASSERT_NE(manager.getInfo(3), nullptr);
    EXPECT_TRUE(manager.getInfo(3)->sixteenBit);

    EXPECT_EQ(manager.readBitmap(3), texture);
    EXPECT_EQ(manager.readFrame(3, 1), frameOf(texture, 1));
    EXPECT_EQ(manager.readFrame(3, 5), frameOf(texture, 0)) << "a frame beyond the count reads frame 0";
    EXPECT_EQ(manager.readFrame(77, 0), frameOf(makeBitmap(1, 4, 2, 0, false), 0)) << "missing ids read entry 0";

    // Level 1 starts after the header, the row table and the full-size level: 20 + 128 + 4096 =
    // 4244. With one extra level it runs to the frame's end, 1024 bytes.
    constexpr std::size_t Level1 = 20 + 4 * 32 + 2 * 64 * 32;
    const Bytes frame2 = frameOf(texture, 2);
    EXPECT_EQ(manager.readFrameMip(3, 2, 1), Bytes(frame2.begin() + Level1, frame2.end()));
    EXPECT_TRUE(manager.readFrameMip(3, 2, 2).empty()) << "nothing lies beyond the last level";
    EXPECT_TRUE(manager.getMipLevel(3, 0, 0).empty()) << "archive ids have no stored frames";

    std::uint32_t word = 0;
    const int id = manager.allocTextureId(word);
    manager.setMemoryBitmap(id, word, texture);
    const std::span<const std::uint8_t> level = manager.getMipLevel(id, 0, 1);
    const Bytes frame0 = frameOf(texture, 0);
    ASSERT_EQ(level.size(), frame0.size() - Level1);
    // The span points into the bitmap the manager stores and is not a copy, so it must not be used
    // once that bitmap is released.
    EXPECT_EQ(level.data(), manager.getMemoryBitmap(id)->data() + detail::loadU32(texture, 16) + Level1);
    const BitmapInfo* info = std::as_const(manager).getInfo(id);
    ASSERT_NE(info, nullptr);
    // An info made by setMemoryBitmap reports no mip levels even though this bitmap's header
    // stores one. setInfo further down, given the same bitmap, reports 1.
    EXPECT_EQ(info->mipLevels, 0);
    EXPECT_EQ(info->frameCount, 3);
    EXPECT_EQ(info->frameWidth, 64u);
    EXPECT_EQ(info->log2Width, 6);
    EXPECT_EQ(info->lastFrame, 2);
    EXPECT_EQ(info->texels16, 1);

    BitmapHeader header;
    BitmapFrameHeader frameHeader;
    ASSERT_TRUE(manager.readHeaders(3, 1, header, frameHeader));
    EXPECT_EQ(header.frameCount, 3);
    EXPECT_EQ(frameHeader.height, 32);
    EXPECT_FALSE(manager.readHeaders(8999, 0, header, frameHeader)) << "a free id";
    // The width is changed in the frame header alone. The info then shows 16, so setInfo takes the
    // frame size from that header and not from the bitmap's 64.
    frameHeader.width = 16;
    manager.setInfo(100, texture, frameHeader);
    ASSERT_NE(std::as_const(manager).getInfo(100), nullptr);
    EXPECT_EQ(std::as_const(manager).getInfo(100)->frameWidth, 16u);
    EXPECT_EQ(std::as_const(manager).getInfo(100)->mipLevels, 1);

    manager.releaseTextureId(id, word);
    // Level data is gone as soon as the id is released, before the flush.
    EXPECT_TRUE(manager.getMipLevel(id, 0, 1).empty());
    manager.flushReleasedIds();
    EXPECT_EQ(std::as_const(manager).getInfo(id), nullptr);
}

// Each case damages one word of a good bitmap, and the result must be empty both when read from
// the archive and when stored in memory.
TEST_F(BitmapManagerTest, DamagedTablesReadAsNothing)
{
    struct Case {
        const char* name;
        std::function<void(Bytes&)> damage;
    };
    // The first frame starts after the 16-byte header and three 8-byte table entries, at byte 40.
    // Within it, width is at 4, height at 8 and the row table at 20; bytes 16 and 20 of the bitmap
    // hold the frame's own offset and size.
    const std::size_t frame0 = 16 + 8 * 3;
    const Case cases[] = {
        {"frame offset past the end", [](Bytes& b) { detail::storeU32(b, 16, 0xFFFFFFF0u); }},
        {"frame size past the end", [](Bytes& b) { detail::storeU32(b, 20, 0x7FFFFFFFu); }},
        {"row offset past the end", [frame0](Bytes& b) { detail::storeU32(b, frame0 + 20 + 4 * 7, 0x00FFFFFFu); }},
        {"row offset inside the row table", [frame0](Bytes& b) { detail::storeU32(b, frame0 + 20, 4); }},
        {"height beyond the frame", [frame0](Bytes& b) { detail::storeU32(b, frame0 + 8, 0x7FFFFFFFu); }},
        {"negative width", [frame0](Bytes& b) { detail::storeU32(b, frame0 + 4, 0x80000000u); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Built afresh for each case, so one case's damage does not carry over into the next.
        Bytes texture = makeBitmap(3, 64, 32, 1, true);
        c.damage(texture);
        // The same two files are written again on each pass; the previous pass's manager has gone
        // out of scope by then.
        writeArchives(texture);
        BitmapManager manager(dir_.file("bitmaps.flx"), dir_.file("info.flx"));
        EXPECT_TRUE(manager.readFrame(3, 0).empty());
        EXPECT_TRUE(manager.readFrameMip(3, 0, 1).empty());
        std::uint32_t word = 0;
        const int id = manager.allocTextureId(word);
        manager.setMemoryBitmap(id, word, texture);
        EXPECT_TRUE(manager.getMipLevel(id, 0, 1).empty());
        EXPECT_TRUE(manager.readFrame(id, 0).empty());
    }
}

} // namespace

// This test and the next stand outside the unnamed namespace but can use its fixture and helpers,
// as they are in the same source file.
TEST_F(BitmapManagerTest, WritableManagerHoldsBothArchivesOpenForWriting)
{
    const Bytes texture = makeBitmap(2, 8, 4, 1, true);
    writeArchives(texture);
    {
        // The inner block ends this manager's life before the read-only one opens the same files,
        // so the later checks see what reached the disk.
        BitmapManager manager(dir_.file("bitmaps.flx"), dir_.file("info.flx"), true);
        ASSERT_TRUE(manager.isWritable());
        ASSERT_NE(manager.writableBitmapArchive(), nullptr);
        ASSERT_NE(manager.writableInfoArchive(), nullptr);
        EXPECT_TRUE(manager.infosLoaded());
        ASSERT_NE(manager.getInfo(3), nullptr);
        EXPECT_EQ(manager.readFrame(3, 1), frameOf(texture, 1));

        // What is written through the open archive is what the manager reads next.
        const Bytes other = makeBitmap(1, 2, 2, 0, false);
        // writeEntry returns the number of bytes written, here the whole bitmap.
        ASSERT_EQ(manager.writableBitmapArchive()->writeEntry(5, other.data(), static_cast<std::int32_t>(other.size()),
                                                              AllocAtEnd),
                  static_cast<std::int32_t>(other.size()));
        EXPECT_EQ(manager.readBitmap(5), other);
    }
    BitmapManager readOnly(dir_.file("bitmaps.flx"), dir_.file("info.flx"));
    EXPECT_FALSE(readOnly.isWritable());
    EXPECT_EQ(readOnly.writableBitmapArchive(), nullptr);
    // Entry 5 was absent when writeArchives ran, so finding it here shows that the write lasted
    // beyond the first manager.
    EXPECT_EQ(readOnly.readBitmap(5), makeBitmap(1, 2, 2, 0, false));
    EXPECT_NE(readOnly.getInfo(3), nullptr);
}

TEST_F(BitmapManagerTest, WritableManagerWithoutInfoArchiveOnlyClearsTheInfos)
{
    BitmapManager manager(dir_.file("new-bitmaps.flx"), dir_.file("new-info.flx"), true);
    ASSERT_NE(manager.writableBitmapArchive(), nullptr) << "a missing bitmap archive is made";
    // Entry 7999 can be looked up and is empty: the new archive has room for the ids up to the
    // start of the in-memory range.
    EXPECT_EQ(manager.writableBitmapArchive()->getEntry(7999).size, 0);
    EXPECT_EQ(manager.writableInfoArchive(), nullptr);
    EXPECT_FALSE(manager.infosLoaded());
    EXPECT_FALSE(std::filesystem::exists(dir_.file("new-info.flx"))) << "the info archive is not made";
    // With no info archive to load, the first id, the last one and one in between have no info.
    for (int id : {0, 3, 7999})
        EXPECT_EQ(manager.getInfo(id), nullptr) << id;
}
