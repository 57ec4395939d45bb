/*
 * Swings a pair of door nodes between shut and a limit angle, or puts them straight into their
 * final pose. The constructor fixes the direction from the item's open flag; each run then reads
 * the present angle from the left hinge, moves both doors one step and changes the flag when the
 * limit is reached. The angle lives in the model and not in the process, so the saved record holds
 * the direction, step and limit but no position.
 */
#include "usecode/AnimateWardrobeProcess.h"

#include "core/RegistryManager.h"
#include "core/SaveFields.h"
#include "scene/Element.h"
#include "scene/ElementInstance.h"
#include "usecode/UsecodeWorld.h"
#include "world/Item.h"

#include <algorithm>
#include <cmath>

using namespace savefields;

namespace animatewardrobeprocess {

constexpr float radiansPerDegree = 0.017453292f;
constexpr int reservedWords = 4;
// The doors' angle is read back from a hinge's orientation, which tells at most a full turn.
constexpr std::int32_t fullTurn = 360;

int nodeName(RegistryName name)
{
    return registryManager ? registryManager->getNumber(name) : 0;
}

void setDoors(ElementInstance& left, ElementInstance& right, float degrees)
{
    // The doors turn by equal and opposite angles, which is why run can read one hinge and pose
    // both.
    left.setOrientation(Quaternion::fromAxisLetter('Z', -degrees * radiansPerDegree));
    right.setOrientation(Quaternion::fromAxisLetter('Z', degrees * radiansPerDegree));
}

} // namespace animatewardrobeprocess

AnimateWardrobeProcess::AnimateWardrobeProcess()
{
    setName("AnimateWardrobeProcess");
    procType = type;
}

AnimateWardrobeProcess::AnimateWardrobeProcess(const UsecodeArgs& args, Mode mode) : UsecodeProcess(args)
{
    setName("AnimateWardrobeProcess");
    procType = type;
    Item* wardrobe = item.get();
    // Read once, before any movement: an open wardrobe will close and a shut one will open. The
    // value must not follow the flag afterwards, as run uses it as the direction.
    wasOpen_ = Item::isLive(wardrobe) && (wardrobe->flags() & flagOpen) ? 1 : 0;
    leftName_ = animatewardrobeprocess::nodeName("Hinge_L");
    rightName_ = animatewardrobeprocess::nodeName("Hinge_R");
    const UsecodeWorld* world = usecodeWorld();
    if (!world || !world->isShown(wardrobe)) {
        fail();
        return;
    }
    ElementInstance* left = nullptr;
    ElementInstance* right = nullptr;
    // Animate leaves the doors alone here and lets run move them. SetPose does all its work in the
    // constructor and ends the process, whether or not the hinges were found.
    if (mode == SetPose) {
        if (findHinges(left, right))
            animatewardrobeprocess::setDoors(*left, *right, wasOpen_ ? static_cast<float>(maxAngle_) : 0.0f);
        fail();
    }
}

bool AnimateWardrobeProcess::findHinges(ElementInstance*& left, ElementInstance*& right) const
{
    const UsecodeWorld* world = usecodeWorld();
    Element* model = world ? world->element(item.get()) : nullptr;
    if (!model)
        return false;
    left = model->findNode(leftName_, nullptr, 0);
    right = model->findNode(rightName_, nullptr, 0);
    // A single node for both names is refused, since the right door's rotation would replace the
    // left's. Without a registry both names are 0.
    return left && right && left != right;
}

void AnimateWardrobeProcess::run()
{
    Item* wardrobe = item.get();
    const UsecodeWorld* world = usecodeWorld();
    ElementInstance* left = nullptr;
    ElementInstance* right = nullptr;
    // Ending here leaves flagOpen as it was before the swing, so a later SetPose puts the doors
    // back to the pose they started from.
    if (!Item::isLive(wardrobe) || !world || !world->isShown(wardrobe) || !findHinges(left, right)) {
        fail();
        return;
    }
    // Rounding can push w slightly past 1, where acos has no result. The half angle has no sign,
    // so the left door's negative turn reads as a positive angle: at 110 degrees w is cos 55,
    // about 0.574.
    const float w = std::clamp(left->getOrientation().w, -1.0f, 1.0f);
    // Whole thousandths of a degree, so that the steps add up to their limits exactly.
    const float current = std::round(2.0f * std::acos(w) / animatewardrobeprocess::radiansPerDegree * 1000.0f) / 1000.0f;
    if (wasOpen_) {
        const float angle = std::max(current - static_cast<float>(step_), 0.0f);
        animatewardrobeprocess::setDoors(*left, *right, angle);
        if (angle > 0.0f)
            return;
        wardrobe->setFlags(wardrobe->flags() & ~flagOpen);
    } else {
        // From shut, the default step of 10 reaches 110 on the eleventh run; a start at 105 is cut
        // to 110 and not carried on to 115. The flag is set on that last step alone.
        const float angle = std::min(current + static_cast<float>(step_), static_cast<float>(maxAngle_));
        animatewardrobeprocess::setDoors(*left, *right, angle);
        if (angle < static_cast<float>(maxAngle_))
            return;
        wardrobe->setFlags(wardrobe->flags() | flagOpen);
    }
    fail();
}

int AnimateWardrobeProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion)
        && writeInt(file, maxAngle_) && writeInt(file, step_) && writeByte(file, wasOpen_)
        && writeReservedWords(file, animatewardrobeprocess::reservedWords);
    return written ? 1 : 0;
}

int AnimateWardrobeProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::int32_t maxAngle = 0;
    std::int32_t step = 0;
    std::uint8_t open = 0;
    if (!readWord(file, version) || version != ownVersion || !readInt(file, maxAngle) || !readInt(file, step)
        || !readByte(file, open) || !skipReservedWords(file, animatewardrobeprocess::reservedWords))
        return 0;
    // A step that does not move the doors, or a limit they cannot reach, would swing for ever.
    if (step < 1 || maxAngle < 0 || maxAngle > animatewardrobeprocess::fullTurn)
        return 0;
    maxAngle_ = maxAngle;
    step_ = step;
    wasOpen_ = open;
    // The node numbers are not in the record, so they are looked up again by name; findHinges
    // depends on them.
    leftName_ = animatewardrobeprocess::nodeName("Hinge_L");
    rightName_ = animatewardrobeprocess::nodeName("Hinge_R");
    return 1;
}

void useWardrobe(UsecodeArgs* args)
{
    new AnimateWardrobeProcess(*args, AnimateWardrobeProcess::Animate);
}

void wardrobeFastArea(UsecodeArgs* args)
{
    new AnimateWardrobeProcess(*args, AnimateWardrobeProcess::SetPose);
}
