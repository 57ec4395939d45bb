// The moving supports' block in the process file and the base record of each support.

#include "motion/supports/MovingSupport.h"

#include "core/CrashBox.h"
#include "core/SaveStream.h"
#include "core/SaveFields.h"
#include "motion/movement/QOMovementCon.h"

#include <array>

namespace {


// Indexed by type number. Slot 0 stays empty, since registerType accepts only 1 to 4 and loadAll
// handles type 0 itself.
std::array<MovingSupport::LoadFactory, 5> factories{};
void (*logHook)(const char*) = nullptr;

void report(const char* text)
{
    if (logHook)
        logHook(text);
    else
        logMessage("%s", text);
}

// A saved list may not run on for ever: a damaged file stops here.
constexpr int maxRiders = 4096;
constexpr int maxSupports = 65536;

// Gives a type 0 record a class whose load reads the base record, so that the records behind it
// still start at the right place.
class BareSupport : public MovingSupport {
public:
    BareSupport() : MovingSupport(std::int32_t{0}) {}
};

} // namespace

void MovingSupport::registerType(std::int32_t type, LoadFactory factory)
{
    if (type >= 1 && type < static_cast<std::int32_t>(factories.size()))
        factories[static_cast<std::size_t>(type)] = factory;
}

void MovingSupport::setLogHook(void (*hook)(const char*)) { logHook = hook; }

bool MovingSupport::hasLogHook() { return logHook != nullptr; }

// Writes the type, the platform's handle, four zero words, then each rider behind a marker of 1,
// and a closing 0. After a failed write the rest is skipped. The field order must stay the same as
// in load.
bool MovingSupport::save(std::FILE* f)
{
    bool ok = SaveStream::writeI32(type_, f) && SaveStream::writeU32(platform_.save(), f);
    for (int i = 0; i < 4; ++i)
        ok = ok && SaveStream::writeU32(0, f);
    for (const SupportRider& rider : riders_) {
        ok = ok && SaveStream::writeU32(1, f) && SaveStream::writeU32(rider.item.save(), f) &&
             savefields::writeVector(f, rider.start) && savefields::writeQuaternionWxyz(f, rider.spareOrientation) &&
             SaveStream::writeF32(rider.relativeHeading, f) && SaveStream::writeI32(rider.pending, f) &&
             SaveStream::writeF32(rider.secondHeading, f) && savefields::writeVector(f, rider.savedPosition) &&
             savefields::writeQuaternionWxyz(f, rider.savedOrientation) && savefields::writeVector(f, rider.spareVector);
    }
    return ok && SaveStream::writeU32(0, f);
}

// The type number was read by loadAll.
bool MovingSupport::load(std::FILE* f)
{
    std::uint32_t handle = 0, skipped = 0;
    bool ok = SaveStream::readU32(handle, f);
    // These are the four zero words from save, read only to get past them.
    for (int i = 0; i < 4; ++i)
        ok = ok && SaveStream::readU32(skipped, f);
    if (!ok)
        return false;
    platform_.load(handle);
    riders_.clear();
    std::uint32_t more = 0;
    // A list of 4096 riders still loads; a marker for one more fails the record. Riders are
    // appended in file order, which keeps them newest first.
    for (int count = 0; SaveStream::readU32(more, f) && more != 0; ++count) {
        if (count == maxRiders)
            return false;
        SupportRider& rider = riders_.emplace_back();
        std::uint32_t riderHandle = 0;
        ok = SaveStream::readU32(riderHandle, f) && savefields::readVector(f, rider.start) &&
             savefields::readQuaternionWxyz(f, rider.spareOrientation) && SaveStream::readF32(rider.relativeHeading, f) &&
             SaveStream::readI32(rider.pending, f) && SaveStream::readF32(rider.secondHeading, f) &&
             savefields::readVector(f, rider.savedPosition) && savefields::readQuaternionWxyz(f, rider.savedOrientation) &&
             savefields::readVector(f, rider.spareVector);
        if (!ok)
            return false;
        rider.item.load(riderHandle);
        // A loaded walker's controller forgot its support; it rides this one, as when it boarded.
        if (QOMovementCon* controller = controllerOf(rider.item.get())) {
            controller->setOnSupport(true);
            controller->setSupport(nullptr);
        }
    }
    // The loop also ends when a marker cannot be read, so the stream's error flag decides whether
    // the list was complete.
    return !SaveStream::error;
}

// Each support follows a marker of 1 and a final 0 ends the block, so no count is stored.
bool MovingSupport::saveAll(std::FILE* f)
{
    bool ok = SaveStream::writeU32(saveVersion, f) && SaveStream::writeU32(ridersMoving() ? 1 : 0, f);
    for (MovingSupport* support : all())
        ok = ok && SaveStream::writeU32(1, f) && support->save(f);
    return ok && SaveStream::writeU32(0, f);
}

// Reads everything into a list of its own first. The supports already in use stay until the whole
// block has been read without error, and are replaced only then.
bool MovingSupport::loadAll(std::FILE* f)
{
    std::uint32_t version = 0, movingFlag = 0;
    if (!SaveStream::readU32(version, f) || version != saveVersion || !SaveStream::readU32(movingFlag, f))
        return false;
    // The saved flag is read and dropped: no move is running while a game is loaded.
    std::list<MovingSupport*> loaded;
    // Deletes what has been read so far and answers false; a null reason fails without a report.
    auto fail = [&loaded](const char* why) {
        if (why)
            report(why);
        for (MovingSupport* support : loaded)
            delete support;
        return false;
    };
    std::uint32_t more = 0;
    for (int count = 0; SaveStream::readU32(more, f) && more != 0; ++count) {
        std::int32_t type = -1;
        if (count == maxSupports || !SaveStream::readI32(type, f))
            return fail(nullptr);
        std::unique_ptr<MovingSupport> support;
        // Type 0 is reported but accepted, unlike an unknown or unregistered type, which ends the
        // load.
        if (type == 0) {
            report("Warning: undefined moving support type");
            support = std::make_unique<BareSupport>();
        } else if (type > 0 && type < static_cast<std::int32_t>(factories.size()) &&
                   factories[static_cast<std::size_t>(type)]) {
            support = factories[static_cast<std::size_t>(type)]();
        } else {
            // A type no class answers for: the save is damaged.
            return fail("Error loading game");
        }
        // Set here because load starts behind the type number, which had to be read first to
        // choose the class.
        support->type_ = type;
        MovingSupport* raw = support.release();
        // The raw pointer joins the list before its record is read, so a failing load is cleaned
        // up by fail along with the others, and only once.
        loaded.push_back(raw);
        if (!raw->load(f))
            return fail(nullptr);
    }
    if (SaveStream::error)
        return fail(nullptr);
    // The old supports must go before the new ones are added, or destroyAll would take the new
    // ones too. Appending keeps the saved order.
    destroyAll();
    for (MovingSupport* support : loaded)
        supportList().push_back(support);
    return true;
}
