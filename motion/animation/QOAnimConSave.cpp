// The controller's save record.

#include "motion/animation/QOAnimCon.h"

#include "motion/animation/AnimationClip.h"
#include "motion/animation/JointLimit.h"
#include "core/SaveFields.h"

using namespace savefields;

namespace {

// A 1.0 record ends after the play states. 1.1 adds the bone controllers, and 1.2 also puts the
// root motion, switches, filters and bone lists in the middle. save writes 1.2, while load takes
// all three.
constexpr float version10 = 1.0f;
constexpr float version11 = 1.1f;
constexpr float version12 = 1.2f;

// While the avatar carry-over file is written or read the model item is left out.
bool carryOver = false;

// Writes the whole ids array, not just the first count entries, so readBoneSet can read a block of
// fixed length.
bool writeBoneSet(std::FILE* file, const BoneSet& set)
{
    bool ok = writeInt(file, set.count);
    for (std::int32_t id : set.ids)
        ok = ok && writeInt(file, id);
    return ok;
}

// Reads into a local set first: a short read or a count outside 0 to capacity leaves the caller's
// set as it was.
bool readBoneSet(std::FILE* file, BoneSet& set)
{
    BoneSet in;
    bool ok = readInt(file, in.count) && in.count >= 0 && in.count <= BoneSet::capacity;
    for (std::int32_t& id : in.ids)
        ok = ok && readInt(file, id);
    if (ok)
        set = in;
    return ok;
}

bool writeList(std::FILE* file, const std::vector<std::int32_t>& ids)
{
    bool ok = writeInt(file, static_cast<std::int32_t>(ids.size()));
    for (std::int32_t id : ids)
        ok = ok && writeInt(file, id);
    return ok;
}

// Reads the count, then the ids one by one, so a count larger than the file fails at its end.
bool readList(std::FILE* file, std::vector<std::int32_t>& ids)
{
    std::int32_t count = 0;
    if (!readInt(file, count) || count < 0)
        return false;
    ids.clear();
    for (std::int32_t n = 0; n < count; ++n) {
        std::int32_t id = 0;
        if (!readInt(file, id))
            return false;
        ids.push_back(id);
    }
    return true;
}

} // namespace

// The flag is shared by all controllers. It must be the same for the load as it was for the save,
// because the model item's word is either in the record or not, and one word too many or too few
// shifts everything after it.
void QOAnimCon::setCarryOver(bool on)
{
    carryOver = on;
}

// The fields have no tags, so their order here is the format, and load must read them in the same
// order. The first failed write stops the rest through the && chain, and the answer is then 0.
int QOAnimCon::save(std::FILE* file)
{
    bool ok = writeFloat(file, version12) && ItemProcess::save(file) == 1;
    if (!carryOver)
        ok = ok && writeWord(file, modelItem_.save());
    ok = ok && writeVector(file, modelRootTranslation_) && writeByte(file, applyTransforms_) &&
         writeByte(file, destroying_) && writeInt(file, currentAnimation_) && writeVector(file, rootTranslationAnim_) &&
         writeVector(file, animationScale_) && writeByte(file, scaleSwitch_) && writeBoneSet(file, upperSet_) &&
         writeBoneSet(file, lowerSet_) && writeVector(file, rootMotion_) && writeByte(file, markerSwitch_) &&
         writeByte(file, dropFinished_) && writeInt(file, instanceFilter_) && writeInt(file, masterPid_) &&
         writeInt(file, slavePid_) && writeList(file, include_) && writeList(file, exclude_);
    for (const AnimPlayState& state : states_)
        ok = ok && state.save(file);
    // The count goes first because load has no other mark for the end of the list.
    ok = ok && writeInt(file, boneControllers_.count());
    for (DList* node = boneControllers_.head(); ok && node; node = node->next())
        ok = static_cast<JointLimit*>(node)->save(file);
    return ok ? 1 : 0;
}

int QOAnimCon::load(std::FILE* file)
{
    float version = 0.0f;
    // Comparing floats exactly works here because the record holds the bits of these same
    // constants. Any other number is refused before the rest is read.
    if (!readFloat(file, version) || (version != version10 && version != version11 && version != version12))
        return 0;
    if (ItemProcess::load(file) != 1)
        return 0;
    if (!carryOver) {
        std::uint32_t row = 0;
        if (!readWord(file, row))
            return 0;
        modelItem_.load(row);
    }
    bool ok = readVector(file, modelRootTranslation_) && readByte(file, applyTransforms_) &&
              readByte(file, destroying_) && readInt(file, currentAnimation_) &&
              readVector(file, rootTranslationAnim_) && readVector(file, animationScale_) &&
              readByte(file, scaleSwitch_) && readBoneSet(file, upperSet_) && readBoneSet(file, lowerSet_);
    // Older records go straight from the bone sets to the play states, so for them these members
    // keep the values they had.
    if (ok && version == version12) {
        ok = readVector(file, rootMotion_) && readByte(file, markerSwitch_) && readByte(file, dropFinished_) &&
             readInt(file, instanceFilter_) && readInt(file, masterPid_) && readInt(file, slavePid_) &&
             readList(file, include_) && readList(file, exclude_);
        // Not in the record: it is derived from the list just read, and applyPose tests it before
        // it filters by include_.
        hasInclude_ = !include_.empty();
    }
    if (!ok)
        return 0;

    // The clips now playing are let go before the saved states are read into the same five slots.
    for (int slot = 0; slot < 5; ++slot)
        dropState(slot);
    // A state's record names its clip by id; this lets the state get the clip through the
    // controller.
    const AnimPlayState::ClipSource source = [this](std::int32_t id) { return acquireClip(id); };
    for (AnimPlayState& state : states_) {
        if (!state.load(file, source))
            return 0;
    }
    // The clips go on from the moment of the load: the first frame after it moves them by its own
    // time, as it moves those of a controller that was never saved.
    previousTick_ = QOAnimCon::tick();
    hadTick_ = true;
    if (version == version10)
        return 1;

    boneControllers_.deleteAll();
    std::int32_t count = 0;
    if (!readInt(file, count) || count < 0)
        return 0;
    for (std::int32_t n = 0; n < count; ++n) {
        auto* limit = new JointLimit;
        // The limit is not in the list yet, so a failed read has to delete it here.
        if (!limit->load(file)) {
            delete limit;
            return 0;
        }
        boneControllers_.addHead(limit);
    }
    return 1;
}
