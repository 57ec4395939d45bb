/*
 * Checks that the particle system comes back unchanged when it is saved to bytes and loaded, and
 * that altered bytes are refused. The tests share a fixture with a small test world and a Poof
 * process: effects are started in the world, save() turns them into a byte vector, and load()
 * drops the live particles before it reads such a vector back. Some tests edit the vector in
 * between, using the record offsets declared first. postLoad() follows a load where the particles
 * are then ticked or their animation is checked.
 */
#include "effects/Poof.h"

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "effects/PoofEmitter.h"
#include "effects/PoofEmitterDesc.h"
#include "effects/PoofForce.h"
#include "effects/PoofParticleDesc.h"
#include "effects/WorldEffects.h"
#include "effects/detail/PoofState.h"
#include "tests/effects/PoofTestWorld.h"
#include "tests/support/ProcessBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

namespace poofsavetest {

using Bytes = std::vector<std::uint8_t>;
// The item-process record before the particle record: the 136-byte process record, the layer's
// version, item count and map number.
constexpr std::size_t ParticleRecord = 136 + 12;
// Offset 136 + 12 + 13 = 161, where five consecutive 32-bit counts begin.
// RecordsOutOfRangeAreRefused overwrites them in place, so this must move with any change to the
// fields before them.
constexpr std::size_t Counts = ParticleRecord + 13;

// The world is built before the process, and gtest calls TearDown before it destroys the fixture,
// so processes are created and killed while a world is installed.
class PoofSaveTest : public testing::Test {
protected:
    void TearDown() override { killAllProcesses(); }

    // A fire with sparks and a lightning bolt, a tick old.
    void startFireAndBolt()
    {
        const float fire[12] = {-1, 40, 1, -1, -1, -1, 1, -1, -1, -1, -1, -1};
        const float none[12] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
        createWorldEffectAtPoint(6, 0, Vector3(100, 100, 0), fire);
        createWorldEffectBetweenPoints(3, 0, Vector3(0, 0, 0), Vector3(0, 300, 800), none);
        // One 67 ms frame gives one tick and leaves 1 ms accumulated; the three frames of 0 ms run
        // the step again without ageing anything.
        world().tick();
        world().frames(3, 0);
    }
    Bytes save(int* result = nullptr) { return testsupport::savedProcess(*process, result); }
    // Drops the particles as a loaded game does (their items stay for the load) and loads.
    int load(const Bytes& bytes)
    {
        poofDiscardAll();
        return testsupport::loadProcess(*process, bytes);
    }
    std::vector<Vector3> positions()
    {
        // Slot order is kept, so comparing two results also compares the number of live particles
        // and the order they lie in. Particles on the overflow list are not included.
        std::vector<Vector3> out;
        for (int i = 0; i < Poof::TableSize; ++i)
            if (PoofEmitter* e = Poof::tableSlot(i); e && e->active)
                out.push_back(e->position);
        return out;
    }

    PoofTestWorld& world() { return *world_; }

    std::optional<PoofTestWorld> world_{std::in_place};
    Poof* process = new Poof;
};

TEST_F(PoofSaveTest, AFireAndABoltSaveLoadAndSaveAgainToTheSameBytes)
{
    startFireAndBolt();
    int result = 0;
    Bytes first = save(&result);
    ASSERT_EQ(result, 1);
    // A load starts the accumulator again at 0.
    std::fill(first.begin() + ParticleRecord + 4, first.begin() + ParticleRecord + 8, 0);
    const int active = Poof::activeCount();
    // More than ten live particles make sure that the round trip covers a real mix of records and
    // not an almost empty save.
    ASSERT_GT(active, 10);
    ASSERT_EQ(load(first), 1);
    EXPECT_EQ(Poof::activeCount(), active);
    const Bytes again = save();
    const auto differ = std::mismatch(first.begin(), first.end(), again.begin(), again.end());
    EXPECT_EQ(again, first) << "first difference at " << (differ.first - first.begin()) << " of " << first.size();
}

TEST_F(PoofSaveTest, WithoutAFileTheSaveStreamsFileIsUsed)
{
    startFireAndBolt();
    const Bytes expected = save();
    std::FILE* file = std::tmpfile();
    ASSERT_NE(file, nullptr);
    {
        SaveStreamScope scope(file);
        EXPECT_EQ(process->save(nullptr), 1);
        EXPECT_FALSE(SaveStream::error);
    }
    // The stream position after the save is the number of bytes written. The vector is cut to what
    // fread returns, so a short read shows up as a difference.
    Bytes written(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    written.resize(std::fread(written.data(), 1, written.size(), file));
    EXPECT_EQ(written, expected);

    const int active = Poof::activeCount();
    poofDiscardAll();
    std::rewind(file);
    {
        SaveStreamScope scope(file);
        EXPECT_EQ(process->load(nullptr), 1);
    }
    EXPECT_EQ(Poof::activeCount(), active);
    std::fclose(file);
}

TEST_F(PoofSaveTest, LoadedParticlesMoveAsUnsavedOnesDo)
{
    startFireAndBolt();
    const Bytes bytes = save();
    // Seeded directly before the ticks in both runs, so the draws match however many numbers
    // starting or loading used.
    Poof::seedRandom(7);
    world().tick(5);
    const std::vector<Vector3> unsaved = positions();

    // The same game again, its items as they were saved, with the particles loaded instead.
    world_.reset();
    world_.emplace();
    startFireAndBolt();
    ASSERT_EQ(load(bytes), 1);
    process->postLoad();
    Poof::seedRandom(7);
    // The unsaved run began with 1 ms accumulated and this one with 0, but another 67 ms exceeds
    // 66 from either, so both age five ticks.
    world().tick(5);
    EXPECT_EQ(positions(), unsaved);
}

TEST_F(PoofSaveTest, ALoadedParticleStartsItsAnimationAgain)
{
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 50;
    p->animCount = 1;
    p->anims[0] = 17;
    p->animBlendMs[0] = 200;
    ASSERT_NE(Poof::startEffect(PoofEmitterDesc::create(p)), nullptr);
    ASSERT_EQ(world().animations, std::vector<int>{17});
    const Bytes bytes = save();
    ASSERT_EQ(load(bytes), 1);
    process->postLoad();
    EXPECT_EQ(world().animations, (std::vector<int>{17, 17})) << "the request is not saved: it is made again";
}

// An attached child that ends alone leaves its record to the next start; the parent forgets it.
TEST_F(PoofSaveTest, AnAttachedChildThatEndedAloneIsNotTheParentsAnyMore)
{
    PoofParticleDesc* parentParticle = PoofParticleDesc::create();
    parentParticle->lifetime = 50;
    PoofParticleDesc* childParticle = PoofParticleDesc::create();
    PoofEmitter* parent = Poof::startEffect(
        PoofEmitterDesc::create(parentParticle, nullptr, nullptr, nullptr, {}, {}, {}, {},
                                {PoofEmitterDesc::create(childParticle)}));
    ASSERT_NE(parent, nullptr);
    PoofEmitter* child = parent->attached[0];
    ASSERT_NE(child, nullptr);
    // The start gave the child an effect id of its own, so this ends the child alone and leaves
    // the parent active.
    ASSERT_TRUE(Poof::stopEffect(childParticle->effectId, false));

    PoofParticleDesc* otherParticle = PoofParticleDesc::create();
    otherParticle->lifetime = 50;
    PoofEmitter* other = Poof::startEffect(PoofEmitterDesc::create(otherParticle));
    ASSERT_EQ(other, child) << "the ended child's record is reused";
    EXPECT_EQ(parent->attached[0], nullptr);

    int result = 0;
    const Bytes bytes = save(&result);
    ASSERT_EQ(result, 1);
    // If the parent still pointed at the reused record, this stop would end the unrelated particle
    // too.
    Poof::stopEffect(parentParticle->effectId, false);
    EXPECT_TRUE(other->active) << "stopping the parent leaves the unrelated particle running";

    ASSERT_EQ(load(bytes), 1) << "the save of both particles loads";
    EXPECT_EQ(Poof::activeCount(), 2);
}

TEST_F(PoofSaveTest, OlderVersionsLoadAndUnknownOnesAreRefused)
{
    PoofParticleDesc* p = PoofParticleDesc::create();
    p->lifetime = 50;
    // A recognisable word just ahead of the two tested bytes lets the test find them in the save
    // without a fixed offset.
    p->spareWord = 0x33333333;
    p->registersFootprint = 0x11;
    p->clearsCreateFlag = 0x22;
    Poof::startEffect(PoofEmitterDesc::create(p));
    const Bytes current = save();
    const std::uint8_t marker[] = {0x33, 0x33, 0x33, 0x33, 0x00, 0x11, 0x22};
    auto at = std::search(current.begin(), current.end(), std::begin(marker), std::end(marker));
    ASSERT_NE(at, current.end());
    // Bytes 5 and 6 of the match are registersFootprint and clearsCreateFlag. Dropping them gives
    // the layout of versions 0, 2 and 3, which load both as 0, while versions 4 and 5 carry them.
    Bytes withoutBytes = current;
    withoutBytes.erase(withoutBytes.begin() + (at - current.begin()) + 5, withoutBytes.begin() + (at - current.begin()) + 7);

    for (std::uint32_t version : {0u, 2u, 3u}) {
        Bytes old = withoutBytes;
        std::memcpy(&old[ParticleRecord], &version, 4);
        ASSERT_EQ(load(old), 1) << version;
        const PoofParticleDesc* loaded = Poof::tableSlot(0)->particle();
        EXPECT_EQ(loaded->registersFootprint, 0) << version;
        EXPECT_EQ(loaded->clearsCreateFlag, 0) << version;
        EXPECT_EQ(loaded->lifetime, 50) << version;
    }
    for (std::uint32_t version : {4u, 5u}) {
        Bytes old = current;
        std::memcpy(&old[ParticleRecord], &version, 4);
        ASSERT_EQ(load(old), 1) << version;
        EXPECT_EQ(Poof::tableSlot(0)->particle()->clearsCreateFlag, 0x22) << version;
    }
    // Version 1 is refused although 0 and 2 load, so a check against the highest number alone is
    // not enough.
    for (std::uint32_t version : {1u, 6u, 0xFFFFFFFFu}) {
        Bytes bad = current;
        std::memcpy(&bad[ParticleRecord], &version, 4);
        EXPECT_EQ(load(bad), 0) << version;
    }
}

// Records whose counts, save indices or array indices are out of range, or whose birth children
// lead back to their node, are refused, and nothing of them stays.
TEST_F(PoofSaveTest, RecordsOutOfRangeAreRefused)
{
    // Each case breaks a live record after its start, so the start never sees the bad value and
    // save() writes it as it stands.
    struct Case {
        const char* what;
        void (*spoil)(PoofEmitterDesc&, PoofEmitter&);
    };
    // Several limits are probed just past their end: ten frame entries make count 11 and index 10
    // the first bad values, and eight overlays make 8 the first bad number.
    const Case cases[] = {
        {"frame count", [](PoofEmitterDesc& n, PoofEmitter&) { n.particle->frameCount = 11; }},
        {"next frame", [](PoofEmitterDesc& n, PoofEmitter&) { n.particle->nextFrame = 10; }},
        {"overlay", [](PoofEmitterDesc& n, PoofEmitter&) { n.particle->overlay = 8; }},
        {"curve keys", [](PoofEmitterDesc& n, PoofEmitter&) { n.particle->lightRangeRamp.count = 11; }},
        {"animations", [](PoofEmitterDesc& n, PoofEmitter&) { n.particle->animCount = 200; }},
        {"frame", [](PoofEmitterDesc&, PoofEmitter& e) { e.frame = 10; }},
        {"child frame", [](PoofEmitterDesc&, PoofEmitter& e) { e.childFrame = -1; }},
        {"birth loop", [](PoofEmitterDesc& n, PoofEmitter&) { n.birthChild = &n; }},
        {"attached loop",
         [](PoofEmitterDesc& n, PoofEmitter&) {
             PoofEmitterDesc* other = PoofEmitterDesc::create(n.particle);
             other->attached[0] = &n;
             n.attached[0] = other;
         }},
        {"emitter attached to itself", [](PoofEmitterDesc&, PoofEmitter& e) { e.attached[0] = &e; }},
        {"emitter attached from a node that attaches none",
         [](PoofEmitterDesc& n, PoofEmitter& e) { e.attached[0] = Poof::startEffect(PoofEmitterDesc::create(n.particle)); }},
    };
    for (const Case& c : cases) {
        Poof::freeAll();
        Poof::initStatics();
        PoofParticleDesc* p = PoofParticleDesc::create();
        p->lifetime = 50;
        PoofEmitterDesc* n = PoofEmitterDesc::create(p);
        PoofEmitter* e = Poof::startEffect(n);
        c.spoil(*n, *e);
        const Bytes bytes = save();
        // The bytes already hold the spoiled links. They were assigned without taking references,
        // so the live records are unlinked before load() discards them.
        n->birthChild = nullptr;
        n->attached.fill(nullptr);
        e->attached.fill(nullptr);
        EXPECT_EQ(load(bytes), 0) << c.what;
        EXPECT_EQ(Poof::activeCount(), 0) << c.what;
        EXPECT_EQ(Poof::descriptionCount(), 0) << c.what;
    }

    Poof::freeAll();
    Poof::initStatics();
    startFireAndBolt();
    const Bytes good = save();
    // The untouched bytes must load first, so that the refusals below can be put down to the edit
    // alone.
    ASSERT_EQ(load(good), 1);
    for (int count = 0; count < 5; ++count)
        for (std::int32_t value : {-1, 0x7FFFFFFF, 1 << 17}) {
            // Count n lies at Counts + 4n, so the last is at 161 + 16 = 177. One count is changed
            // at a time, to a negative, to the largest int and to 131072.
            Bytes bad = good;
            std::memcpy(&bad[Counts + 4 * static_cast<std::size_t>(count)], &value, 4);
            EXPECT_EQ(load(bad), 0) << "count " << count << " = " << value;
        }
    for (std::size_t cut : {good.size() - 1, good.size() / 2, Counts + 2})
        EXPECT_EQ(load(Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut))), 0) << cut;
}

} // namespace poofsavetest
