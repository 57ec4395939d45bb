// Clip entries, sampling, the archive manager, the clip cache and the attribute tables.

#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationAttributes.h"
#include "motion/animation/AnimationCache.h"
#include "motion/animation/AnimationClip.h"
#include "tests/motion/animation/AnimFixture.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/AnimationWriter.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <numbers>

namespace animcliptest {

using namespace animtest;

std::vector<std::uint8_t> waveBytes()
{
    return AnimationWriter::write(library()[0]);
}

// Overwrites four bytes in little-endian order, lowest byte first, so 1024 (0x400) becomes 00 04
// 00 00. The cast to unsigned makes the shifts of a negative value plain bit moves, and -1 becomes
// four 0xFF bytes. Nothing checks the range: offset + 3 must lie inside the vector.
void patch(std::vector<std::uint8_t>& bytes, std::size_t offset, std::int32_t value)
{
    for (int n = 0; n < 4; ++n)
        bytes[offset + n] = static_cast<std::uint8_t>(static_cast<std::uint32_t>(value) >> (8 * n));
}

TEST(AnimClip, WrittenEntryReadsBackField_for_field)
{
    const AnimationClip source = library()[0];
    const std::vector<std::uint8_t> bytes = AnimationWriter::write(source);
    AnimationClip read;
    ASSERT_TRUE(read.parse(bytes.data(), bytes.size()));
    EXPECT_EQ(read.animationId, Wave);
    EXPECT_EQ(read.name, "clip1");
    EXPECT_EQ(read.getFrameCount(), 30);
    EXPECT_EQ(read.lengthMs(), 1000);
    EXPECT_EQ(read.trackIds, source.trackIds);
    ASSERT_EQ(read.tracks.size(), 4u);
    EXPECT_EQ(read.tracks[2].name, "bone10");
    EXPECT_EQ(read.tracks[0].keys[1].translation, Vector3(0, 100, 0));
    ASSERT_EQ(read.markers.size(), 2u);
    EXPECT_EQ(read.markers[1].parameter, 8u);
    // A marker is looked up by id and answers its time; an id the clip lacks answers -1, which
    // cannot be mistaken for a marker at time 0.
    EXPECT_EQ(read.getMarkerTime(4), 200);
    EXPECT_EQ(read.getMarkerTime(1), -1);
    EXPECT_TRUE(read.hasTrack(Torso));
    EXPECT_FALSE(read.hasTrack(Head));
    // Writing the parsed clip again must give identical bytes, which also catches a written field
    // that parse drops and no check above names.
    EXPECT_EQ(AnimationWriter::write(read), bytes);
}

TEST(AnimClip, EveryShortenedEntryIsRefused)
{
    const std::vector<std::uint8_t> bytes = waveBytes();
    // Tries each proper prefix, from the empty buffer to one byte short of the whole, so the cut
    // falls inside every field once.
    for (std::size_t size = 0; size < bytes.size(); ++size) {
        AnimationClip read;
        EXPECT_FALSE(read.parse(bytes.data(), size)) << "cut at " << size;
        // A refused entry must not leave behind the tracks that were read before the cut.
        EXPECT_TRUE(read.tracks.empty());
    }
}

TEST(AnimClip, HostileCountsAndNamesAreRefused)
{
    // Offsets in the wave entry: name length at 24, name "clip1" (5 bytes), track-id count at 33,
    // 4 ids, track count at 53, first track's name length at 61.
    const struct {
        // The offsets follow from the layout: 24 + 4 length bytes + 5 name bytes = 33, and 33 + 4
        // count bytes + 4 ids of 4 bytes = 53. A change to the wave clip's name or track ids moves
        // them.
        std::size_t offset;
        std::int32_t value;
    } cases[] = {
        {24, -1}, {24, 1024}, {24, 0x7FFFFFFF}, {33, -1}, {33, 0x40000000}, {53, -5}, {53, 100000}, {61, 5000},
    };
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes = waveBytes();
        patch(bytes, c.offset, c.value);
        AnimationClip read;
        EXPECT_FALSE(read.parse(bytes.data(), bytes.size())) << c.offset << " = " << c.value;
    }
}

TEST(AnimClip, ZeroFrameRateGivesLengthZero)
{
    AnimationClip c = library()[6];
    EXPECT_EQ(c.lengthMs(), 0);
}

TEST(AnimClip, SamplingTakesEndKeysUnchangedAndInterpolatesBetween)
{
    AnimationClip c = library()[0];
    Quaternion r;
    Vector3 t;
    std::int32_t at = 0;
    // A time outside the keys is clamped, and the last argument reports the time really used: -50
    // gives 0, and 1500 gives 1000.
    ASSERT_TRUE(c.samplePose(-50, Bip01, r, t, at));
    EXPECT_EQ(at, 0);
    EXPECT_EQ(t, Vector3(0, 0, 0));
    ASSERT_TRUE(c.samplePose(1500, Bip01, r, t, at));
    EXPECT_EQ(at, 1000);
    EXPECT_EQ(t, Vector3(0, 100, 0));
    ASSERT_TRUE(c.samplePose(250, Bip01, r, t, at));
    EXPECT_EQ(at, 250);
    // A quarter of the way from (0, 0, 0) at 0 to (0, 100, 0) at 1000 gives 100 * 250 / 1000 = 25.
    EXPECT_EQ(t, Vector3(0, 25, 0));
    ASSERT_TRUE(c.sampleRotation(500, Torso, r, at));
    EXPECT_NEAR(angleAbout(r, Vector3::unitZ), std::numbers::pi_v<float> / 4, 1e-4);
    EXPECT_FALSE(c.sampleRotation(500, Head, r, at));
}

TEST(AnimClip, EmptyTrackAnswersItsLastPose)
{
    AnimationClip c = library()[0];
    Quaternion r;
    Vector3 t;
    std::int32_t at = 0;
    // This first sample is needed: it leaves behind the pose, with y = 100 * 500 / 1000 = 50, that
    // the emptied track answers below.
    ASSERT_TRUE(c.samplePose(500, Bip01, r, t, at));
    c.findTrack(Bip01)->keys.clear();
    // Starts from a different rotation, so that equality with r at the end proves the failed call
    // still wrote its output.
    Quaternion r2(0, 1, 0, 0);
    Vector3 t2;
    EXPECT_FALSE(c.samplePose(900, Bip01, r2, t2, at));
    // The false result and the time -1 tell the caller that the pose is an old one, not a sample
    // for 900.
    EXPECT_EQ(at, -1);
    EXPECT_EQ(t2, Vector3(0, 50, 0));
    EXPECT_EQ(r2, r);
}

TEST(AnimClip, EditingKeepsTimeOrder)
{
    AnimationClip c = library()[0];
    // A clip holds one track per id, so a second Torso is refused, while Head is new and accepted.
    EXPECT_FALSE(c.addTrack(track(Torso, {})));
    EXPECT_TRUE(c.addTrack(track(Head, {})));
    c.insertMarker({200, 7, 1});
    ASSERT_EQ(c.markers.size(), 3u);
    // The new marker lands between the two existing ones instead of at the end, so insertion goes
    // by time.
    EXPECT_EQ(c.markers[1].id, 7);
    EXPECT_TRUE(c.removeMarker({200, 7, 1}));
    EXPECT_FALSE(c.removeMarker({200, 7, 1}));
    AnimationTrack& t = *c.findTrack(Head);
    t.insertKey(key(300, Quaternion()));
    t.insertKey(key(100, Quaternion()));
    // A key at an occupied time is kept beside the old one and placed after it, giving the times
    // 100, 300, 300 with the translated key last.
    t.insertKey(key(300, Quaternion(), {1, 0, 0}));
    ASSERT_EQ(t.keys.size(), 3u);
    EXPECT_EQ(t.keys[0].time, 100);
    EXPECT_EQ(t.keys[2].translation, Vector3(1, 0, 0));
}

TEST(AnimFileManagerTest, MissingArchiveIsReportedAndNothingIsCreated)
{
    testsupport::TempDir folder;
    const std::string path = folder.file("anim.flx");
    AnimFileManager manager(path, true);
    // The manager registers itself in the global pointer even without an archive; a damaged
    // archive, tested next, leaves that pointer null.
    EXPECT_EQ(animFileManager, &manager);
    EXPECT_FALSE(manager.hasArchive());
    EXPECT_EQ(manager.loadClip(1), nullptr);
    EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(AnimFileManagerTest, DamagedArchiveLeavesNoManager)
{
    testsupport::TempDir folder;
    const std::string path = folder.file("anim.flx");
    testsupport::writeWholeFile(path, "not an archive");
    AnimFileManager manager(path, false);
    EXPECT_FALSE(manager.hasArchive());
    EXPECT_EQ(animFileManager, nullptr);
    // Opening must not repair or overwrite a file it cannot read.
    EXPECT_EQ(testsupport::readWholeFile(path), "not an archive");
}

TEST(AnimFileManagerTest, EntriesUpToTheLimitLoad)
{
    testsupport::TempDir folder;
    // Trailing bytes pad an entry to any size.
    std::vector<std::uint8_t> bytes = waveBytes();
    std::string exact(bytes.begin(), bytes.end());
    // The padding is harmless because parse stops after the last field it needs. This entry has
    // exactly the largest allowed size, and the next one is a single byte over it.
    exact.resize(AnimFileManager::maxEntrySize, '\0');
    std::string over = exact + '\0';
    const std::string path = folder.file("anim.flx");
    testsupport::ArchiveWriter(4).entry(1, exact).entry(2, over).entry(3, "\x01").writeTo(path);
    AnimFileManager manager(path, false);
    ASSERT_TRUE(manager.hasArchive());
    auto one = manager.loadClip(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->tracks.size(), 4u);
    EXPECT_EQ(manager.loadClip(2), nullptr);
    // Entry 3 is within the size limit but holds one byte, so here it is parsing that fails.
    // Numbers 0 and 400 were never written and also answer null.
    EXPECT_EQ(manager.loadClip(3), nullptr);
    EXPECT_EQ(manager.loadClip(0), nullptr);
    EXPECT_EQ(manager.loadClip(400), nullptr);
}

TEST(AnimFileManagerTest, ClipTakesItsEntryNumber)
{
    testsupport::TempDir folder;
    AnimationClip c = library()[1];
    // The stored id disagrees with the entry number on purpose; the number asked for must win, so
    // the clip reads back as 2 and not 99.
    c.animationId = 99;
    const auto bytes = AnimationWriter::write(c);
    const std::string path = folder.file("anim.flx");
    testsupport::ArchiveWriter(4).entry(2, std::string(bytes.begin(), bytes.end())).writeTo(path);
    AnimFileManager manager(path, false);
    auto read = manager.loadClip(2);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->animationId, 2);
}

// Lives outside the loader because the loader receives nothing but an id. The test resets it
// before use.
int loads = 0;

std::unique_ptr<AnimationClip> countingLoader(std::int32_t id)
{
    // A negative id plays the part of a clip that cannot be loaded, and it returns before the
    // count goes up.
    if (id < 0)
        return nullptr;
    ++loads;
    auto c = std::make_unique<AnimationClip>();
    c->animationId = id;
    return c;
}

TEST(AnimCacheTest, SharesCountsAndReusesTheLongestIdle)
{
    loads = 0;
    AnimationCache cache(&countingLoader);
    AnimationClip* a = cache.acquire(5);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(cache.acquire(5), a);
    EXPECT_EQ(cache.referenceCount(5), 2);
    EXPECT_EQ(loads, 1);
    // Each acquire needs its own release. At zero references the clip turns idle but stays cached,
    // so the next acquire returns the same pointer without loading.
    cache.release(a);
    cache.release(a);
    EXPECT_EQ(cache.referenceCount(5), 0);
    EXPECT_EQ(cache.idleCount(), 1);
    EXPECT_EQ(cache.acquire(5), a);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(cache.idleCount(), 0);
    EXPECT_EQ(cache.acquire(-3), nullptr);
    // Only clip 5 occupies a node, so the failed load of -3 must have given back any node it took.
    EXPECT_EQ(cache.freeCount(), AnimationCache::pooledNodes - 1);

    // 256 clips in use at once; a 257th grows the pool.
    for (int id = 1000; id < 1255; ++id)
        cache.acquire(id);
    // Ids 1000 to 1254 are 255 clips, and clip 5, still held, makes 256. With none idle to reuse,
    // the next acquire has to add a node.
    EXPECT_EQ(cache.freeCount(), 0);
    EXPECT_NE(cache.acquire(2000), nullptr);
    EXPECT_EQ(cache.nodeCount(), AnimationCache::pooledNodes + 1);

    // A new clip reuses the entry released longest ago.
    AnimationClip* first = cache.acquire(1000);
    // The loop already holds one reference to 1000 and the acquire above added a second, so two
    // releases are needed. Clip 1000 turns idle before 1001, which decides which is reused first.
    cache.release(first);
    cache.release(first);
    AnimationClip* second = cache.acquire(1001);
    cache.release(second);
    cache.release(second);
    EXPECT_EQ(cache.referenceCount(1000), 0);
    EXPECT_EQ(cache.idleCount(), 2);
    EXPECT_NE(cache.acquire(3000), nullptr);
    // A count of -1 means the id is no longer cached, while 0 means cached but idle. Clip 3000
    // took the place of 1000, so the node total stays the same.
    EXPECT_EQ(cache.referenceCount(1000), -1);
    EXPECT_EQ(cache.referenceCount(1001), 0);
    EXPECT_EQ(cache.nodeCount(), AnimationCache::pooledNodes + 1);
}

} // namespace animcliptest
