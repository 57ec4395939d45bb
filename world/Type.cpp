#include "world/Type.h"

#include <fstream>
#include <iterator>

#include "core/CrashBox.h"
#include "core/detail/LittleEndian.h"

namespace {

std::vector<Type> types;

} // namespace

bool Type::init(const std::string& path)
{
    shutdown();
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        logMessage("Type::init - Unable to open type file!");
        return false;
    }
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return load(bytes);
}

bool Type::load(std::span<const std::uint8_t> bytes)
{
    shutdown();
    if (bytes.size() < headerSize) {
        logMessage("Type::init - Type file is shorter than its header!");
        return false;
    }
    const std::uint32_t count = detail::loadU32(bytes.data());
    if (static_cast<std::uint64_t>(count) * recordSize > bytes.size() - headerSize) {
        logMessage("Type::init - Type file is too short for its %u types!", count);
        return false;
    }
    std::vector<Type> loaded;
    loaded.reserve(count);
    for (std::uint32_t n = 0; n < count; ++n)
        loaded.push_back(decode(bytes.data() + headerSize + std::size_t{n} * recordSize));
    types = std::move(loaded);
    return true;
}

void Type::shutdown()
{
    types.clear();
    types.shrink_to_fit();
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
    for (std::size_t steps = 0; steps < types.size(); ++steps) {
        const Type* record = get(type);
        if (!record)
            return -1;
        if (wanted(*record))
            return type;
        if (record->baseType == type)
            return -1;
        type = record->baseType;
    }
    return -1;
}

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

std::int32_t Type::callHandler(std::int32_t a, std::int32_t b, std::int32_t c, std::int32_t d, std::int32_t e) const
{
    if (!(usecodeEvents & 0x2) || !usecodeHandlers || !usecodeHandlers[4])
        return 0;
    return usecodeHandlers[4](a, b, c, d, e);
}

void Type::encode(std::uint8_t* out) const
{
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
