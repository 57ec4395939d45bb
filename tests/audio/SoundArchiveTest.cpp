/*
 * Checks the sound effect archives: categories, templates with their weighted variants, the sample
 * cache and the reverb environments. Each test writes an archive with some entries good and some
 * missing or cut short, opens it and reads the records back. Lookups return 0 when they succeed
 * and 1 when they don't, while picking a variant returns a bool. The cache tests also follow a
 * sample's life from its first reference to its removal.
 */
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxEnvFile.h"
#include "audio/archives/SfxSampleCache.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SampleSource.h"
#include "audio/archives/SoundTemplate.h"
#include "core/Random.h"
#include "tests/support/ArchiveWriter.h"
#include "tests/support/TempDir.h"
#include "tools/SoundDataWriter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using namespace sounddata;

// strncpy fills the rest of the 35 bytes with zeros, but adds no terminator to a name that long or
// longer.
SfxCategoryRecord category(int id, const char* name)
{
    SfxCategoryRecord r;
    r.id = static_cast<std::uint8_t>(id);
    std::strncpy(r.name, name, 35);
    return r;
}

// The hours bound when a variant may play: from first up to, but not including, end.
SoundVariant variant(int id, int sample, int weight, int first = 0, int end = 0)
{
    SoundVariant v;
    v.id = static_cast<std::uint8_t>(id);
    v.sampleNumber = static_cast<std::uint32_t>(sample);
    v.volume = 100;
    v.weight = static_cast<std::uint8_t>(weight);
    v.firstHour = static_cast<std::uint8_t>(first);
    v.endHour = static_cast<std::uint8_t>(end);
    return v;
}

// Game time units in an hour, which makes 9000 a minute.
constexpr std::uint32_t Hour = 540000;

TEST(SoundArchiveTest, CategoriesAreFoundByExactName)
{
    testsupport::TempDir dir;
    testsupport::ArchiveWriter writer(3);
    // Slot 1 is left empty, so asking for it below has to fail rather than return a blank record.
    writer.entry(0, categoryBytes(category(0, "Idle"))).entry(2, categoryBytes(category(2, "Auto-use")));
    ASSERT_TRUE(writer.writeTo(dir.file("sfxcat.flx")));
    SfxCategoryFile file;
    ASSERT_TRUE(file.open(dir.file("sfxcat.flx"), false));
    SfxCategoryRecord found;
    ASSERT_EQ(file.findByName("Auto-use", &found), 0);
    EXPECT_EQ(found.id, 2);
    // The comparison is case-sensitive.
    EXPECT_EQ(file.findByName("auto-use", &found), 1);
    EXPECT_EQ(file.getCategory(1, &found), 1);
}

TEST(SoundArchiveTest, TemplatesParseTheirGroupsAndPickByHourAndWeight)
{
    testsupport::TempDir dir;
    SoundTemplateHeader header;
    header.id = 4;
    std::strcpy(header.name, "Wind");
    // Group 1 has weights 1 and 3. Group 2 has a single variant for 22 to 6 o'clock, a span that
    // crosses midnight.
    const std::string entry = templateEntry(header, {{category(1, "Idle"), {variant(0, 10, 1), variant(1, 11, 3)}},
                                                     {category(2, "Night"), {variant(5, 12, 1, 22, 6)}}});
    testsupport::ArchiveWriter writer(6);
    // Slot 5 has the same bytes less the last 10. Loading it still succeeds, but keeps only the
    // group that is complete.
    writer.entry(4, entry).entry(5, entry.substr(0, entry.size() - 10));  // last group cut short
    ASSERT_TRUE(writer.writeTo(dir.file("sfxtmpl.flx")));
    SfxTemplateFile file;
    ASSERT_TRUE(file.open(dir.file("sfxtmpl.flx"), false));
    SoundTemplateHeader byName;
    // Slots 0 to 3 are empty, and the search must go on past them.
    ASSERT_EQ(file.findByName("Wind", &byName), 0);
    EXPECT_EQ(byName.id, 4u);

    SoundTemplate sound;
    ASSERT_EQ(file.load(4, &sound), 0);
    ASSERT_EQ(sound.groups().size(), 2u);
    SoundTemplate cut;
    ASSERT_EQ(file.load(5, &cut), 0);
    EXPECT_EQ(cut.groups().size(), 1u);

    int chosen = -1;
    EXPECT_TRUE(sound.pickVariant(2, &chosen, 23 * Hour));
    EXPECT_EQ(chosen, 5);
    // 5:59, the last minute of the span. At 6:00 the only variant is out of its hours and the pick
    // fails.
    EXPECT_TRUE(sound.pickVariant(2, &chosen, 5 * Hour + 59 * 9000));
    EXPECT_FALSE(sound.pickVariant(2, &chosen, 6 * Hour));
    // There is no group 9 in the template.
    EXPECT_FALSE(sound.pickVariant(9, &chosen, 0));

    // A fixed seed makes the draws the same on each run.
    seedRandom(1234);
    int heavy = 0;
    for (int i = 0; i < 4000; ++i) {
        ASSERT_TRUE(sound.pickVariant(1, &chosen, 0));
        heavy += chosen == 1;
    }
    // Weight 3 out of 1 + 3 is 0.75. Over 4000 draws the standard deviation is about 0.007, so
    // 0.04 leaves plenty of room.
    EXPECT_NEAR(heavy / 4000.0, 0.75, 0.04);
    SoundVariant v;
    ASSERT_TRUE(sound.getVariant(1, 1, &v));
    EXPECT_EQ(v.sampleNumber, 11u);
}

class SampleCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Samples 0..2 of 1 MB each, and sample 3 of 7 MB.
        testsupport::ArchiveWriter writer(4);
        for (int n = 0; n < 3; ++n)
            writer.entry(n, sampleEntry(makeHeader(n, "s", 22050, 16, 1, 0, 1 << 20), std::string(1 << 20, 'a')));
        writer.entry(3, sampleEntry(makeHeader(3, "big", 22050, 16, 1, 0, 7 << 20), std::string(7 << 20, 'b')));
        ASSERT_TRUE(writer.writeTo(dir.file("sfx.flx")));
    }

    testsupport::TempDir dir;
};

TEST_F(SampleCacheTest, SettingsAreClamped)
{
    struct Case {
        int kilobytes, expire;
        std::uint32_t size, expireTime;
    };
    // 1000 KB is raised to 2 MB and 10000 KB lowered to 6 MB; -1 gives 6 MB as well. Expire times
    // are held between 0 and 30000, so 100 passes unchanged.
    for (const Case c : {Case{1000, -5, 2097152, 0}, Case{10000, 60000, 6291456, 30000}, Case{-1, 100, 6291456, 100}}) {
        SfxSampleCache cache;
        SfxCacheSettings settings;
        settings.sizeKilobytes = c.kilobytes;
        settings.expireTime = c.expire;
        ASSERT_TRUE(cache.open(dir.file("sfx.flx"), settings));
        EXPECT_EQ(cache.cacheSize(), c.size);
        EXPECT_EQ(cache.expireTime(), c.expireTime);
    }
}

TEST_F(SampleCacheTest, ReferencedSamplesStayAndReleasedOnesExpire)
{
    // Both ways of allocating must show the same behaviour.
    for (int usesPool : {0, 1}) {
        SfxSampleCache cache;
        SfxCacheSettings settings;
        // 2048 KB holds exactly two of the 1 MB samples, so a third needs one to go.
        settings.sizeKilobytes = 2048;
        settings.expireTime = 100;
        settings.usesPool = usesPool;
        ASSERT_TRUE(cache.open(dir.file("sfx.flx"), settings));
        // Declared after the cache and so destroyed before it: a source gives its reference back
        // when it goes.
        std::unique_ptr<SampleSource> a, b, c;
        ASSERT_EQ(cache.getSource(0, &a), 0);
        ASSERT_EQ(cache.getSource(1, &b), 0);
        ASSERT_TRUE(a->open());
        EXPECT_EQ(a->remaining(), 1u << 20);
        b.reset();
        // 0 means cached but unused; -1 means not in the cache.
        EXPECT_EQ(cache.references(1), 0);
        // Sample 2 needs room: the unreferenced sample 1 goes, the referenced 0 stays.
        ASSERT_EQ(cache.getSource(2, &c), 0);
        EXPECT_EQ(cache.references(1), -1);
        EXPECT_EQ(cache.references(0), 1);
        // Larger than the whole cache: cached, nothing evicted.
        std::unique_ptr<SampleSource> big;
        ASSERT_EQ(cache.getSource(3, &big), 0);
        EXPECT_EQ(cache.references(2), 1);
        // Samples 0 and 2 at 1 MB each and sample 3 at 7 MB, well over the 2 MB limit.
        EXPECT_EQ(cache.cachedBytes(), 9u << 20);

        c.reset();
        cache.expire(0);
        EXPECT_EQ(cache.references(2), 0);  // frozen world: the countdown waits
        cache.expire(60);
        EXPECT_EQ(cache.references(2), 0);
        // 60 + 60 = 120 passes the expire time of 100. Sample 0 stays however long it takes,
        // because a still holds it.
        cache.expire(60);
        EXPECT_EQ(cache.references(2), -1);
        EXPECT_EQ(cache.references(0), 1);
        // An entry beyond the archive's four fails.
        EXPECT_EQ(cache.getSource(7, &c), 1);
    }
}

TEST(SoundArchiveTest, EnvironmentsNeedTheirReverbBlock)
{
    testsupport::TempDir dir;
    SfxEnvironmentRecord record;
    record.environment = 5;
    record.decayTime = 1.5f;
    testsupport::ArchiveWriter writer(2);
    // Entry 1 keeps only the first 12 bytes, too few for the reverb block, so reading it has to
    // fail.
    writer.entry(0, environmentBytes(record)).entry(1, environmentBytes(record).substr(0, 12));
    ASSERT_TRUE(writer.writeTo(dir.file("sfxenv.flx")));
    SfxEnvFile file;
    ASSERT_TRUE(file.open(dir.file("sfxenv.flx"), false));
    SfxEnvironmentRecord read;
    ASSERT_EQ(file.getEnvironment(0, &read), 0);
    EXPECT_EQ(read.environment, 5u);
    EXPECT_FLOAT_EQ(read.decayTime, 1.5f);
    EXPECT_EQ(file.getEnvironment(1, &read), 1);
}

} // namespace
