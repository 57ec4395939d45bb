#pragma once
// The animation tests' world: registered bone names, a small library of synthetic clips in an
// anim.flx of a temporary folder, a test skeleton, an injected tick count and recorded callbacks.

#include "core/RegistryManager.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/QOAnimCon.h"
#include "tests/motion/animation/TestSkeleton.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace animtest {

// Bone numbers given to the registry's names.
enum Bone : std::int32_t { Torso = 10, Neck = 11, Head = 12, Bip01 = 30, Pelvis = 31, LeftThigh = 32, Tail = 50 };

// Clip ids of the library.
enum ClipId : std::int32_t {
    Wave = 1,       // 1000 ms; torso turns 0..90 degrees about z; thigh 0..90 about x; contact at 100, event at 200
    Walk = 2,       // 1000 ms; torso 0..-90 about z; thigh 0..-90 about x
    Rest = 3,       // 1000 ms; everything at identity; loop back to 0 at 1000
    LoopShort = 4,  // 2000 ms; loop marker at 1000 back to frame 6 (200 ms)
    LoopTight = 5,  // 2000 ms; loop marker at 1000 back to frame 30
    Marked = 6,     // 1000 ms; marker 3 at 500, marker 9 at 700
    NoRate = 7,     // frame rate 0
    Missing = 8,    // no entry
    Beckon = 9,     // 1000 ms; contact and event markers at 400 (parameter 1) and at 700 (parameter 2)
};

AnimationKey key(std::int32_t time, const Quaternion& rotation, const Vector3& translation = {});
AnimationTrack track(std::int32_t bone, std::vector<AnimationKey> keys);
AnimationClip clip(std::int32_t id, std::int32_t frames, std::int32_t rate, std::vector<AnimationTrack> tracks,
                   std::vector<AnimationMarker> markers = {});
// The library's clips, by id.
std::vector<AnimationClip> library();
// An archive of the clips, entry n holding the clip of id n.
std::string archiveOf(const std::vector<AnimationClip>& clips, int entryCount);

// What a recording callback saw.
struct Call {
    int entry;
    std::int32_t animationId;
    std::int32_t value;
    std::int32_t first;
    std::int32_t second;
    std::int32_t time;   // the controller time of the tick it ran in
};
extern std::vector<Call> calls;
extern std::uint32_t tickNow;
// Table entries 27, 28, 31 record into calls; 31 also tries to play (and records the answer as
// its value's sign).
constexpr int RecordA = 27;
constexpr int RecordB = 28;
constexpr int PlayInside = 31;
extern QOAnimCon* playingController;

class AnimTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // A controller bound to the skeleton, unregistered, applying transforms.
    std::unique_ptr<QOAnimCon> makeController();
    static AnimRequest request(std::int32_t id, std::uint32_t lockFlags = 0);

    testsupport::TempDir folder;
    std::unique_ptr<RegistryManager> registry;
    std::unique_ptr<AnimFileManager> files;
    TestSkeleton skeleton;
    int head = -1;
    int torso = -1;
    int pelvis = -1;
    int thigh = -1;
    int tail = -1;
};

// The angle of a rotation about the given unit axis, radians.
float angleAbout(const Quaternion& q, const Vector3& axis);

} // namespace animtest
