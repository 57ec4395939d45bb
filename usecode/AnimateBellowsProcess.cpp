/*
 * Starts a bellows process for a used item and saves or restores it. useBellows() marks the item
 * and hands the arguments to a new process; save() and load() add a version word and the pumping_
 * byte after the UsecodeProcess data.
 */
#include "usecode/AnimateBellowsProcess.h"

#include "core/SaveFields.h"
#include "world/Item.h"

using namespace savefields;

namespace {
constexpr std::uint32_t usedFlag = 0x4000;
}

// Unlike the constructor with arguments, this one does not call setup().
AnimateBellowsProcess::AnimateBellowsProcess()
{
    setName("AnimateBellowsProcess");
    procType = type;
}

AnimateBellowsProcess::AnimateBellowsProcess(const UsecodeArgs& args) : UsecodeProcess(args)
{
    setName("AnimateBellowsProcess");
    procType = type;
    setup();
}

int AnimateBellowsProcess::save(std::FILE* file)
{
    const bool written = UsecodeProcess::save(file) == 1 && writeWord(file, ownVersion) && writeByte(file, pumping_);
    return written ? 1 : 0;
}

int AnimateBellowsProcess::load(std::FILE* file)
{
    if (UsecodeProcess::load(file) != 1)
        return 0;
    std::uint32_t version = 0;
    std::uint8_t pumping = 0;
    // pumping_ is assigned after both reads succeed, so a failure here leaves it unchanged.
    if (!readWord(file, version) || version != ownVersion || !readByte(file, pumping))
        return 0;
    pumping_ = pumping;
    return 1;
}

void useBellows(UsecodeArgs* args)
{
    Item* bellows = args->item.get();
    // An item already carrying the flag is turned away, so using it again while the flag is set
    // starts no second process. args itself must not be null.
    if (!Item::isLive(bellows) || (bellows->flags() & usedFlag))
        return;
    bellows->setFlags(bellows->flags() | usedFlag);
    new AnimateBellowsProcess(*args);
}
