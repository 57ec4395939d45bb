/*
 * Checks that three kinds of sample source, reading an archive entry directly, through a mapped
 * file or from a loaded copy, behave alike behind one interface. The fixture writes one archive
 * with a good entry and three odd ones and keeps it open for the test. Sources take plain pointers
 * to the archive or mapping and must be opened before they are read.
 */
#include "audio/archives/FlexEntrySampleSource.h"
#include "audio/archives/LoadedSampleSource.h"
#include "audio/archives/MappedFlexSampleSource.h"
#include "core/FlexFile.h"
#include "core/MappedFile.h"
#include "platform/win/FileIo.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace sounddata;

// The archive is written and opened anew for each test, and declared after the directory so that
// it is closed first.
class SampleSourceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const SampleHeader h = makeHeader(1, "tone", 22050, 16, 1, SampleHeader::Pcm, 6);
        testsupport::ArchiveWriter writer(4);
        writer.entry(0, sampleEntry(h, "abcdef"))
            .entry(1, sampleEntry(h, ""))                                  // header only
            .entry(2, sampleEntry(makeHeader(2, "long", 22050, 16, 1, 0, 100), "xyz"))  // header claims more
            .entry(3, std::string(30, 'q'));                             // shorter than a header
        path = dir.file("sfx.flx");
        ASSERT_TRUE(writer.writeTo(path));
        ASSERT_TRUE(archive.open(path.c_str(), win::GENERIC_READ, -1, 1));
    }

    testsupport::TempDir dir;
    std::string path;
    FlexFile archive;
};

TEST_F(SampleSourceTest, SeekBoundsAndReadsOfEveryKind)
{
    MappedFile mapped;
    // Maps the same path while the fixture's archive still has it open.
    ASSERT_TRUE(mapped.open(path.c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, 0));
    std::unique_ptr<SampleSource> sources[] = {std::make_unique<FlexEntrySampleSource>(&archive, 0),
                                               std::make_unique<MappedFlexSampleSource>(&mapped, 0),
                                               std::make_unique<LoadedSampleSource>(&archive, 0)};
    for (auto& source : sources) {
        ASSERT_TRUE(source->open());
        EXPECT_STREQ(source->header().name, "tone");
        // With 6 bytes of data the valid offsets are 0 to 5, so the end itself is refused. Seeking
        // to 5 leaves one byte, and a read of 4 returns 1.
        EXPECT_FALSE(source->seek(6));
        ASSERT_TRUE(source->seek(5));
        char byte[4] = {};
        EXPECT_EQ(source->read(4, byte), 1u);
        EXPECT_EQ(byte[0], 'f');
        EXPECT_EQ(source->remaining(), 0u);
        ASSERT_TRUE(source->reset());
        // Zeroed, so that the 6 bytes read are followed by a terminator for the string comparison.
        char all[10] = {};
        EXPECT_EQ(source->read(10, all), 6u);
        EXPECT_STREQ(all, "abcdef");
    }
}

TEST_F(SampleSourceTest, EmptyShortAndMismatchedEntries)
{
    // Header only, shorter than a header, past the last entry, and negative.
    for (int entry : {1, 3, 7, -1}) {
        FlexEntrySampleSource flex(&archive, entry);
        EXPECT_FALSE(flex.open()) << entry;
        char b;
        // Reading after a failed open has to give 0 bytes.
        EXPECT_EQ(flex.read(1, &b), 0u);
        LoadedSampleSource loaded(&archive, entry);
        // A loaded source may either refuse such an entry or open it empty. The && keeps remaining
        // from being asked after a failed open.
        EXPECT_FALSE(loaded.open() && loaded.remaining() > 0) << entry;
    }
    // The entry's size wins over the header's 100 bytes.
    FlexEntrySampleSource flex(&archive, 2);
    // The entry holds 3 bytes after its header, and both kinds of source have to report those.
    ASSERT_TRUE(flex.open());
    EXPECT_EQ(flex.dataLength(), 3u);
    LoadedSampleSource loaded(&archive, 2);
    ASSERT_TRUE(loaded.open());
    EXPECT_EQ(loaded.remaining(), 3u);
}

} // namespace
