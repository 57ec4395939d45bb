/*
 * Holds the type records in one file-wide vector and loads, repairs and searches them. init reads
 * the file and hands its bytes to load, which decodes the records, cuts looping base chains and
 * then runs the usecode builder, in that order. Loading and shutdown both drop the old records, so
 * pointers from get do not outlive either. The builder is kept apart from the records and must be
 * set before a load to take part in it.
 */
#include "world/Type.h"

#include "core/CrashBox.h"
#include "core/File.h"
#include "core/detail/LittleEndian.h"
#include "platform/win/FileIo.h"

namespace {

std::vector<Type> types;
std::string lastLoadError;
std::vector<Type::UsecodeHandler> usecodeHandlerArray;
Type::UsecodeTableBuilder usecodeTableBuilder = nullptr;

// Cuts every loop of base types: walking from each type, a type met twice on the same walk
// becomes its own base. Bases outside the database end their chains and are left alone.
void cutBaseTypeLoops()
{
    const std::size_t count = types.size();
    // 0 unvisited, 1 on the current walk, 2 known to end.
    std::vector<std::uint8_t> state(count, 0);
    std::vector<std::size_t> walk;
    for (std::size_t start = 0; start < count; ++start) {
        walk.clear();
        std::size_t n = start;
        // Stopping at types already known to end means each type is walked just once, however many
        // chains share it.
        while (n < count && state[n] == 0) {
            state[n] = 1;
            walk.push_back(n);
            const std::size_t base = types[n].baseType;
            // Tested before the state check, because a type that is its own base is already marked
            // 1 and would be reported as a loop.
            if (base == n)
                break;
            if (base < count && state[base] == 1) {
                logMessage("Type::init - Base type chain of type %zu loops; type %zu now ends it", start, base);
                // For 5 -> 7 -> 9 -> 7, type 7 becomes its own base, while 5 and 9 keep their
                // links and now end at 7.
                types[base].baseType = static_cast<std::uint16_t>(base);
                break;
            }
            n = base;
        }
        // A mark of 1 left behind would make a later chain that joins this one look like a loop.
        for (std::size_t visited : walk)
            state[visited] = 2;
    }
}

} // namespace

bool Type::init(const std::string& path)
{
    shutdown();
    lastLoadError.clear();
    File file;
    if (!file.open(path.c_str(), win::GENERIC_READ, win::FILE_SHARE_READ, win::OPEN_EXISTING,
                   win::FILE_ATTRIBUTE_NORMAL)) {
        lastLoadError = win::describeOpenFailure(path.c_str());
        // Keeps loadError from being empty after a failure.
        if (lastLoadError.empty())
            lastLoadError = "cannot be opened";
        logMessage("Type::init - Unable to open type file!");
        return false;
    }
    // The header, then exactly the records it counts: never more than the file holds.
    const std::uint32_t fileSize = file.size();
    std::vector<std::uint8_t> bytes(headerSize);
    // The empty span makes load take its short-header path, so the message is set in one place.
    if (fileSize < headerSize || file.read(bytes.data(), headerSize, 0) != headerSize)
        return load({bytes.data(), 0});
    // Needs 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32.
    const std::uint64_t wanted = headerSize + std::uint64_t{detail::loadU32(bytes.data())} * recordSize;
    // With the header alone, load finds the records missing and reports the count.
    if (wanted > fileSize)
        return load(bytes);
    bytes.resize(static_cast<std::size_t>(wanted));
    const auto recordBytes = static_cast<std::uint32_t>(wanted - headerSize);
    if (file.read(bytes.data() + headerSize, recordBytes, -1) != recordBytes) {
        lastLoadError = "cannot be read";
        logMessage("Type::init - Unable to read type file!");
        return false;
    }
    return load(bytes);
}

const std::string& Type::loadError()
{
    return lastLoadError;
}

bool Type::load(std::span<const std::uint8_t> bytes)
{
    shutdown();
    lastLoadError.clear();
    if (bytes.size() < headerSize) {
        lastLoadError = "is shorter than its header";
        logMessage("Type::init - Type file is shorter than its header!");
        return false;
    }
    const std::uint32_t count = detail::loadU32(bytes.data());
    // The size check above keeps the subtraction from wrapping. Three types need 48 bytes after
    // the header; extra bytes are ignored.
    if (static_cast<std::uint64_t>(count) * recordSize > bytes.size() - headerSize) {
        lastLoadError = "is too short for its " + std::to_string(count) + " types";
        logMessage("Type::init - Type file is too short for its %u types!", count);
        return false;
    }
    std::vector<Type> loaded;
    loaded.reserve(count);
    for (std::uint32_t n = 0; n < count; ++n)
        loaded.push_back(decode(bytes.data() + headerSize + std::size_t{n} * recordSize));
    types = std::move(loaded);
    // The loops must be gone and the records in place before the builder runs, since it takes no
    // arguments and fills in the loaded records.
    cutBaseTypeLoops();
    rebuildUsecodeTables();
    return true;
}

// The handler array goes together with the records that point into it. The builder stays set for
// the next load.
void Type::shutdown()
{
    types.clear();
    types.shrink_to_fit();
    usecodeHandlerArray.clear();
    usecodeHandlerArray.shrink_to_fit();
}

void Type::setUsecodeTableBuilder(UsecodeTableBuilder builder)
{
    usecodeTableBuilder = builder;
}

bool Type::hasUsecodeTableBuilder() { return usecodeTableBuilder != nullptr; }

void Type::rebuildUsecodeTables()
{
    // Moving the returned vector in keeps its buffer, so the pointers the builder stored in the
    // records stay valid.
    if (usecodeTableBuilder)
        usecodeHandlerArray = usecodeTableBuilder();
}

Type* Type::get(int type)
{
    if (type < 0 || static_cast<std::size_t>(type) >= types.size())
        return nullptr;
    return &types[static_cast<std::size_t>(type)];
}

int Type::typeCount()
{
    return static_cast<int>(types.size());
}

int Type::findInChain(int type, const std::function<bool(const Type&)>& wanted)
{
    // The step limit still matters after a load, since records can be edited through get and form
    // a new loop. An empty database gives -1 at once.
    for (std::size_t steps = 0; steps < types.size(); ++steps) {
        const Type* record = get(type);
        if (!record)
            return -1;
        // Asked before the end-of-chain test, so the last type of a chain is also considered.
        if (wanted(*record))
            return type;
        if (record->baseType == type)
            return -1;
        type = record->baseType;
    }
    return -1;
}

// The default appearance, both flag bytes and the handler pointer keep their values.
void Type::set(std::uint16_t base, std::uint8_t weightClass, std::uint8_t volumeClass, std::uint8_t reservedByte,
               std::uint8_t defaultHitPoints)
{
    baseType = base;
    weight = weightClass;
    volume = volumeClass;
    reserved = reservedByte;
    hitPoints = defaultHitPoints;
    usecodeEvents = 0;
}

void Type::encode(std::uint8_t* out) const
{
    // The handler pointer means nothing outside this run, so its four bytes are zeroed.
    for (int i = 0; i < 4; ++i)
        out[i] = 0;
    detail::storeU16(out + 4, baseType);
    detail::storeU16(out + 6, defaultAppearance);
    out[8] = flags;
    out[9] = flags2;
    out[10] = weight;
    out[11] = volume;
    out[12] = reserved;
    out[13] = hitPoints;
    detail::storeU16(out + 14, 0);
}

Type Type::decode(const std::uint8_t* in)
{
    // The usecode fields stay at their defaults, null and 0, until the builder fills them.
    Type type;
    type.baseType = detail::loadU16(in + 4);
    type.defaultAppearance = detail::loadU16(in + 6);
    type.flags = in[8];
    type.flags2 = in[9];
    type.weight = in[10];
    type.volume = in[11];
    type.reserved = in[12];
    type.hitPoints = in[13];
    return type;
}
