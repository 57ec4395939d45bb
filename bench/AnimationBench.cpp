// Pose updates of 500 animated humanoids per frame: two looping clips of 20 bones with footstep
// markers, blended into each other on a rolling schedule, written into every node.

#include "core/FlexFile.h"
#include "core/ProcessTable.h"
#include "core/RegistryManager.h"
#include "motion/animation/AnimFileManager.h"
#include "motion/animation/AnimationClip.h"
#include "motion/animation/QOAnimCon.h"
#include "tests/motion/animation/TestSkeleton.h"
#include "tools/AnimationWriter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The index here is the bone's index everywhere; its id is index + 1, so BIP01 is node and track 1
// and RIGHT_FOOT is 20. boneParents must keep the same order.
const char* const boneNames[] = {"BIP01",         "PELVIS",      "WAIST",        "TORSO",         "NECK",
                                 "HEAD",          "LEFT_SHOULDER", "LEFT_BICEP", "LEFT_FOREARM",  "LEFT_HAND",
                                 "RIGHT_SHOULDER", "RIGHT_BICEP", "RIGHT_FOREARM", "RIGHT_HAND",  "LEFT_THIGH",
                                 "LEFT_SHIN",     "LEFT_FOOT",   "RIGHT_THIGH",  "RIGHT_SHIN",    "RIGHT_FOOT"};
// Parent of each bone above, by index.
const int boneParents[] = {-1, 0, 1, 2, 3, 4, 3, 6, 7, 8, 3, 10, 11, 12, 1, 14, 15, 1, 17, 18};
// Loops over both tables above run to this bound, so it must equal their length.
constexpr int boneCount = 20;
constexpr int characters = 500;

// Builds a clip of 31 keys a bone, from 0 to 1000 ms. The last key repeats the pose of the first,
// so the loop closes without a jump, except that bone 0 has by then moved 90 units along y.
AnimationClip gait(std::int32_t id, float swing)
{
    AnimationClip clip;
    clip.animationId = id;
    clip.words[2] = 30;
    clip.words[3] = 30;
    for (int bone = 0; bone < boneCount; ++bone) {
        AnimationTrack track;
        track.id = bone + 1;
        for (int frame = 0; frame <= 30; ++frame) {
            AnimationKey key;
            // Integer milliseconds: frame 1 gives 33, frame 2 gives 66 and frame 30 exactly 1000.
            key.time = frame * 1000 / 30;
            // One full turn over the 30 frames; adding the bone index shifts each bone by a
            // radian, so the bones don't swing in step.
            const float phase = static_cast<float>(frame) / 30.0f * 6.2831853f + static_cast<float>(bone);
            key.rotation = Quaternion::fromAxisLetter(bone % 2 ? 'X' : 'Z', swing * std::sin(phase));
            key.translation = Vector3(0, bone == 0 ? static_cast<float>(frame) * 3.0f : 0.0f, 40.0f);
            track.keys.push_back(key);
        }
        clip.trackIds.push_back(track.id);
        clip.tracks.push_back(std::move(track));
    }
    clip.markers = {{250, 2, 1}, {750, 2, 2}, {1000, 1, 0}};
    return clip;
}

// Owns the archive folder, the name registry, the clips' file manager and 500 skeletons with a
// controller each. The constructor does the whole setup, so that frame() holds nothing but the
// work to be timed.
class Crowd {
public:
    Crowd()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "q7bench-XXXXXX").string();
        // mkdtemp writes the unique name over the X's in place, hence the mutable string.
        if (!mkdtemp(pattern.data()))
            std::abort();
        folder_ = pattern;
        const std::string path = folder_ + "/anim.flx";
        {
            FlexFile archive(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, 4, 1);
            for (const AnimationClip& clip : {gait(1, 0.4f), gait(2, 0.8f)}) {
                const std::vector<std::uint8_t> bytes = AnimationWriter::write(clip);
                archive.writeEntry(clip.animationId, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd);
            }
            archive.close();
        }
        initProcessTable();
        // Switched off before the controllers are made; frame() updates each of them itself.
        setProcessRegistrationEnabled(false);
        std::string names;
        // One line a bone, such as "1 BIP01", with the ids that the tracks and skeleton nodes
        // carry.
        for (int bone = 0; bone < boneCount; ++bone)
            names += std::to_string(bone + 1) + " " + boneNames[bone] + "\n";
        registry_.loadText(names);
        files_ = std::make_unique<AnimFileManager>(path, false);
        for (int n = 0; n < characters; ++n) {
            auto skeleton = std::make_unique<TestSkeleton>();
            // Each parent has a lower index than its child, so a bone's parent is already in the
            // skeleton when the bone is added; -1 marks the root.
            for (int bone = 0; bone < boneCount; ++bone)
                skeleton->add(boneParents[bone], bone + 1, Vector3(0, 0, 10));
            auto controller = std::make_unique<QOAnimCon>();
            controller->attachModel(skeleton.get());
            controller->setApplyTransforms();
            // Even characters start in clip 1, odd ones in clip 2.
            controller->setIdleAnimation(1 + n % 2);
            skeletons_.push_back(std::move(skeleton));
            controllers_.push_back(std::move(controller));
        }
    }
    ~Crowd()
    {
        // Controllers go first because they were handed raw pointers to the skeletons, and the
        // file manager goes before the folder that holds its archive.
        controllers_.clear();
        files_.reset();
        std::filesystem::remove_all(folder_);
    }

    void frame()
    {
        // Raised before use, so the first frame counts as 1.
        ++frame_;
        for (int n = 0; n < characters; ++n) {
            // Every character starts a blend to the other gait once every 20 frames.
            if ((frame_ + n) % 20 == 0) {
                AnimRequest request;
                // Adding n to the frame spreads the blends out: 25 of the 500 characters start one
                // in each frame. frame_ / 20 grows by one between two requests of a character, so
                // its target alternates: character 0 asks for clip 2 at frame 20 and clip 1 at
                // frame 40.
                request.animationId = 1 + (frame_ / 20 + n) % 2;
                controllers_[n]->transitionToAnimation(request);
            }
            controllers_[n]->update(33);
        }
    }

private:
    std::string folder_;
    RegistryManager registry_;
    std::unique_ptr<AnimFileManager> files_;
    std::vector<std::unique_ptr<TestSkeleton>> skeletons_;
    std::vector<std::unique_ptr<QOAnimCon>> controllers_;
    int frame_ = 0;
};

void BM_PoseUpdate500(benchmark::State& state)
{
    // Built outside the timed loop; the frame count carries on across iterations, so the blend
    // schedule keeps rolling.
    Crowd crowd;
    for (auto _ : state)
        crowd.frame();
    state.SetLabel("500 humanoids of 20 bones, one frame");
}
BENCHMARK(BM_PoseUpdate500)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
