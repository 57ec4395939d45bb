/*
 * Builds the clips, the archive and the skeleton that the animation tests run on, and records what
 * the controller calls back. SetUp writes the library into an archive file and opens an
 * AnimFileManager on it, so the clips go through the file format instead of being handed over in
 * memory. The frame callbacks and the tick source are plain functions, so they share state with
 * the tests through the globals calls, tickNow and playingController. SetUp has to run before a
 * controller is made, and TearDown restores the tick source and process registration, which
 * outlive a single test.
 */
#include "tests/motion/animation/AnimFixture.h"

#include "core/ProcessTable.h"
#include "tests/support/ArchiveWriter.h"
#include "tools/AnimationWriter.h"

#include <cmath>
#include <numbers>

namespace animtest {

std::vector<Call> calls;
std::uint32_t tickNow = 0;
QOAnimCon* playingController = nullptr;

namespace {

constexpr float quarter = std::numbers::pi_v<float> / 2.0f;

void recordA(std::int32_t id, std::int32_t value, const ItemHandle&, std::int32_t first, std::int32_t second)
{
    calls.push_back({RecordA, id, value, first, second, 0});
}

void recordB(std::int32_t id, std::int32_t value, const ItemHandle&, std::int32_t first, std::int32_t second)
{
    calls.push_back({RecordB, id, value, first, second, 0});
}

// The value recorded is the answer to the play request, 1 if it was accepted and 0 if not, in
// place of the marker's parameter. Without a playingController it is also 0.
void playInside(std::int32_t id, std::int32_t, const ItemHandle&, std::int32_t first, std::int32_t second)
{
    AnimRequest request;
    request.animationId = Walk;
    const bool played = playingController && playingController->playAnimation(request);
    calls.push_back({PlayInside, id, played ? 1 : 0, first, second, 0});
}

// Time stands still until a test changes tickNow, which makes every step exact.
std::uint32_t injectedTick()
{
    return tickNow;
}

} // namespace

AnimationKey key(std::int32_t time, const Quaternion& rotation, const Vector3& translation)
{
    AnimationKey k;
    k.time = time;
    k.rotation = rotation;
    k.translation = translation;
    return k;
}

AnimationTrack track(std::int32_t bone, std::vector<AnimationKey> keys)
{
    AnimationTrack t;
    t.id = bone;
    t.name = "bone" + std::to_string(bone);
    t.keys = std::move(keys);
    return t;
}

// The length follows from frames and rate: 30 frames at 30 per second last 1000 ms, 60 last 2000.
// The track ids have to be collected before the tracks are moved into the clip, as the moved-from
// vector can no longer be relied on to hold them.
AnimationClip clip(std::int32_t id, std::int32_t frames, std::int32_t rate, std::vector<AnimationTrack> tracks,
                   std::vector<AnimationMarker> markers)
{
    AnimationClip c;
    c.animationId = id;
    c.name = "clip" + std::to_string(id);
    c.words[2] = frames;
    c.words[3] = rate;
    for (const AnimationTrack& t : tracks)
        c.trackIds.push_back(t.id);
    c.tracks = std::move(tracks);
    c.markers = std::move(markers);
    return c;
}

// A marker is written as time, kind and parameter. Kind 2 is a contact, 4 an event and 1 a loop,
// whose parameter is the frame to jump back to; the other kinds serve as start markers or for time
// queries. Many tests rely on these exact numbers, so a change here moves their expected times and
// angles.
std::vector<AnimationClip> library()
{
    const Quaternion none;
    auto turn = [](char axis, float angle) { return Quaternion::fromAxisLetter(axis, angle); };
    std::vector<AnimationClip> clips;
    clips.push_back(clip(Wave, 30, 30,
                         {track(Bip01, {key(0, none, {0, 0, 0}), key(1000, none, {0, 100, 0})}),
                          track(Pelvis, {key(0, none, {0, 0, 40}), key(1000, none, {0, 0, 30})}),
                          track(Torso, {key(0, none), key(1000, turn('Z', quarter))}),
                          track(LeftThigh, {key(0, none), key(1000, turn('X', quarter))})},
                         {{100, 2, 7}, {200, 4, 8}}));
    clips.push_back(clip(Walk, 30, 30,
                         {track(Torso, {key(0, none), key(1000, turn('Z', -quarter))}),
                          track(LeftThigh, {key(0, none), key(1000, turn('X', -quarter))})}));
    clips.push_back(clip(Rest, 30, 30, {track(Torso, {key(0, none)}), track(LeftThigh, {key(0, none)})},
                         {{1000, 1, 0}}));
    clips.push_back(clip(LoopShort, 60, 30, {track(Torso, {key(0, none)})}, {{1000, 1, 6}}));
    clips.push_back(clip(LoopTight, 60, 30, {track(Torso, {key(0, none)})}, {{1000, 1, 30}}));
    clips.push_back(clip(Marked, 30, 30, {track(Torso, {key(0, none)})}, {{500, 3, 1}, {700, 9, 0}}));
    clips.push_back(clip(NoRate, 30, 0, {track(Torso, {key(0, none)})}));
    clips.push_back(clip(Beckon, 30, 30, {track(Torso, {key(0, none), key(1000, turn('Z', quarter))})},
                         {{400, 2, 1}, {400, 4, 1}, {700, 2, 2}, {700, 4, 2}}));
    return clips;
}

std::string archiveOf(const std::vector<AnimationClip>& clips, int entryCount)
{
    testsupport::ArchiveWriter writer(entryCount);
    for (const AnimationClip& c : clips) {
        const std::vector<std::uint8_t> bytes = AnimationWriter::write(c);
        // Each clip is filed under its own id, so the order of the list does not matter. The
        // string is built from the byte range because the data may contain zero bytes.
        writer.entry(c.animationId, std::string(bytes.begin(), bytes.end()));
    }
    return writer.bytes();
}

void AnimTest::SetUp()
{
    initProcessTable();
    registry = std::make_unique<RegistryManager>();
    // Names without a constant in Bone have no node in the test skeleton. The text loaded below
    // has one line per name with the number first, such as "10 TORSO".
    const std::pair<const char*, int> names[] = {
        {"TORSO", Torso},  {"NECK", Neck},     {"HEAD", Head},         {"LEFT_SHOULDER", 13}, {"LEFT_BICEP", 14},
        {"LEFT_FOREARM", 15}, {"LEFT_HAND", 16}, {"RIGHT_SHOULDER", 17}, {"RIGHT_BICEP", 18},  {"RIGHT_FOREARM", 19},
        {"RIGHT_HAND", 20}, {"BIP01", Bip01},  {"PELVIS", Pelvis},     {"LEFT_THIGH", LeftThigh},
        {"LEFT_SHIN", 33},  {"LEFT_FOOT", 34}, {"RIGHT_THIGH", 35},    {"RIGHT_SHIN", 36},    {"RIGHT_FOOT", 37},
        {"WAIST", 38},      {"TAIL", Tail}};
    std::string text;
    for (const auto& [name, number] : names)
        text += std::to_string(number) + " " + name + "\n";
    registry->loadText(text);
    const std::string path = folder.file("anim.flx");
    // The file has to be complete before the manager opens it. Sixteen entries leave room for ids
    // up to 9, and id 8 stays empty for the tests of a missing clip.
    testsupport::writeWholeFile(path, archiveOf(library(), 16));
    files = std::make_unique<AnimFileManager>(path, false);

    // add takes the parent's node index and returns the new one. The root is node 0, which is why
    // the pelvis names 0 as its parent and the tests read nodes[0].
    skeleton.add(-1, Bip01);
    pelvis = skeleton.add(0, Pelvis, {0, 0, 40});
    torso = skeleton.add(pelvis, Torso, {0, 0, 20});
    head = skeleton.add(torso, Head, {0, 0, 30});
    thigh = skeleton.add(pelvis, LeftThigh, {0, 0, -5});
    tail = skeleton.add(pelvis, Tail, {0, -10, 0});

    calls.clear();
    // The count starts away from zero, and a controller's first run still counts 1 ms rather than
    // 1000.
    tickNow = 1000;
    QOAnimCon::setTickSource(&injectedTick);
    FrameCallbackTable::setAnimation(RecordA, &recordA);
    FrameCallbackTable::setAnimation(RecordB, &recordB);
    FrameCallbackTable::setAnimation(PlayInside, &playInside);
    // The tests hold their controllers in unique_ptr, so these stay out of the process table.
    setProcessRegistrationEnabled(false);
}

void AnimTest::TearDown()
{
    playingController = nullptr;
    QOAnimCon::setTickSource(nullptr);
    setProcessRegistrationEnabled(true);
}

// The controller keeps working on the fixture's skeleton, so it must not be used after the fixture
// is gone; the tests hold it in a local variable.
std::unique_ptr<QOAnimCon> AnimTest::makeController()
{
    auto controller = std::make_unique<QOAnimCon>();
    controller->attachModel(&skeleton);
    controller->setApplyTransforms();
    return controller;
}

AnimRequest AnimTest::request(std::int32_t id, std::uint32_t lockFlags)
{
    AnimRequest r;
    r.animationId = id;
    r.lockFlags = lockFlags;
    return r;
}

// The rotations q and -q are the same but would give angles a full turn apart, so the sign is
// settled first. The vector part along the axis is the sine of half the angle and w its cosine:
// for -45 degrees about z they are -0.383 and 0.924, and twice the arctangent gives -pi / 4.
float angleAbout(const Quaternion& q, const Vector3& axis)
{
    Quaternion c = q.canonical();
    const float s = c.x * axis.x + c.y * axis.y + c.z * axis.z;
    return 2.0f * std::atan2(s, c.w);
}

} // namespace animtest
