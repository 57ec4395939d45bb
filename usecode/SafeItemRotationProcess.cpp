/*
 * Polls until a part can be spun, then hands the motion to a mover and ends, so the spin does not
 * depend on this process staying alive. The anchor decides whether waiting still makes sense, the
 * part whether it is over. Both handles are saved, so a wait can go on after loading.
 */
#include "usecode/SafeItemRotationProcess.h"

#include "core/SaveFields.h"
#include "usecode/NewItemMover.h"
#include "world/Item.h"
#include "world/ItemProcessLookup.h"

#include <cstring>

namespace safeitemrotationprocess {

constexpr std::uint32_t spinForEver = 9;

bool shown(const Item* item)
{
    return Item::isLive(item) && (item->flags() & Item::flagShown);
}

} // namespace safeitemrotationprocess

SafeItemRotationProcess::SafeItemRotationProcess()
{
    setName("SafeItemRotationProcess");
    procType = type;
}

SafeItemRotationProcess::SafeItemRotationProcess(Item* anchor, Item* part, const Vector3& spinAxis,
                                                 const char* moverName)
    : anchor_(anchor), part_(part), spinAxis_(spinAxis)
{
    setName("SafeItemRotationProcess");
    procType = type;
    // Copies at most 63 characters; the zero-filled array supplies the terminator. A null name
    // becomes an empty one.
    std::strncpy(moverName_.data(), moverName ? moverName : "", nameSize - 1);
}

SafeItemRotationProcess::~SafeItemRotationProcess()
{
    part_.release();
    anchor_.release();
}

void SafeItemRotationProcess::run()
{
    // A hidden anchor ends the process, while a hidden part below only postpones the work to the
    // next run.
    if (!safeitemrotationprocess::shown(anchor_.get())) {
        fail();
        return;
    }
    Item* part = part_.get();
    if (!safeitemrotationprocess::shown(part))
        return;
    // A part made at an earlier entry may be spinning already.
    if (findItemProcess(part, NewItemMover::type)) {
        // Any NewItemMover on the part counts, whatever its name; a second one is not added.
        fail();
        return;
    }
    // The rate is in radians per millisecond: 2 pi / 10000. If no mover comes back, the process
    // still ends and does not try again.
    if (NewItemMover* mover =
            startItemMoverWithVelocity(part, spinAxis_, spinRate, safeitemrotationprocess::spinForEver, 0.0f))
        mover->setName(moverName_.data());
    fail();
}

int SafeItemRotationProcess::save(std::FILE* file)
{
    using namespace savefields;
    Process::save(file);
    const bool written = writeWord(file, ownVersion) && writeWord(file, anchor_.save())
        && writeWord(file, part_.save()) && writeVector(file, spinAxis_)
        && writeBytes(file, moverName_.data(), nameSize);
    return written ? 1 : 0;
}

// Fills locals and copies them only after every read succeeded, so a short record or another
// version leaves the handles, axis and name as they were.
int SafeItemRotationProcess::load(std::FILE* file)
{
    using namespace savefields;
    Process::load(file);
    std::uint32_t version = 0;
    std::uint32_t rows[2] = {};
    Vector3 axis;
    std::array<char, nameSize> name{};
    if (!readWord(file, version) || version != ownVersion || !readWord(file, rows[0]) || !readWord(file, rows[1])
        || !readVector(file, axis) || !readBytes(file, name.data(), nameSize))
        return 0;
    name[nameSize - 1] = '\0'; // a stored name may lack its terminator
    anchor_.load(rows[0]);
    part_.load(rows[1]);
    spinAxis_ = axis;
    moverName_ = name;
    return 1;
}
