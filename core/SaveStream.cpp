/*
 * Moves bytes and fixed-width numbers to and from a save file, with one current file and one error
 * flag shared by all callers. The typed calls convert between a value and a small byte array or
 * word and end in write or read, where the file is chosen and the flag is tested and set.
 * SaveStreamScope swaps in a file with a clear flag and restores the earlier pair when destroyed,
 * so scopes have to nest.
 */
#include "core/SaveStream.h"

#include <bit>
#include <cstring>

#include "core/detail/LittleEndian.h"

std::FILE* SaveStream::current = nullptr;
bool SaveStream::error = false;

namespace {

// Saves and loads run on the main thread alone and go field by field, so the stream's lock is
// not taken for every field.
std::FILE* resolve(std::FILE* file)
{
    return file ? file : SaveStream::current;
}

} // namespace

std::size_t SaveStream::write(const void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    // The flag blocks transfers to an explicitly given file too, not just the current one.
    if (error)
        return 0;
    // Tested before the file is resolved, so an empty transfer raises no error even without an
    // open stream.
    if (count == 0 || size == 0)
        return 0;
    std::FILE* target = resolve(file);
    const std::size_t done = target ? fwrite_unlocked(data, size, count, target) : 0;
    // An item cut off part-way is not counted in done, so a partial field also sets the error.
    if (done < count)
        error = true;
    return done;
}

std::size_t SaveStream::read(void* data, std::size_t size, std::size_t count, std::FILE* file)
{
    if (error)
        return 0;
    if (count == 0 || size == 0)
        return 0;
    std::FILE* source = resolve(file);
    const std::size_t done = source ? fread_unlocked(data, size, count, source) : 0;
    if (done < count)
        error = true;
    return done;
}

bool SaveStream::writeU32(std::uint32_t value, std::FILE* file)
{
    std::uint8_t bytes[4];
    detail::storeU32(bytes, value);
    return write(bytes, sizeof bytes, 1, file) == 1;
}

bool SaveStream::readU32(std::uint32_t& value, std::FILE* file)
{
    std::uint8_t bytes[4];
    // The bytes land in a local array, so value stays untouched when the file ends early.
    if (read(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = detail::loadU32(bytes);
    return true;
}

bool SaveStream::writeI32(std::int32_t value, std::FILE* file)
{
    return writeU32(static_cast<std::uint32_t>(value), file);
}

bool SaveStream::readI32(std::int32_t& value, std::FILE* file)
{
    std::uint32_t word = 0;
    if (!readU32(word, file))
        return false;
    value = static_cast<std::int32_t>(word);
    return true;
}

bool SaveStream::writeU16(std::uint16_t value, std::FILE* file)
{
    std::uint8_t bytes[2];
    detail::storeU16(bytes, value);
    return write(bytes, sizeof bytes, 1, file) == 1;
}

bool SaveStream::readU16(std::uint16_t& value, std::FILE* file)
{
    std::uint8_t bytes[2];
    if (read(bytes, sizeof bytes, 1, file) != 1)
        return false;
    value = detail::loadU16(bytes);
    return true;
}

bool SaveStream::writeF32(float value, std::FILE* file)
{
    return writeU32(std::bit_cast<std::uint32_t>(value), file);
}

bool SaveStream::readF32(float& value, std::FILE* file)
{
    std::uint32_t word = 0;
    if (!readU32(word, file))
        return false;
    value = std::bit_cast<float>(word);
    return true;
}

SaveStreamScope::SaveStreamScope(std::FILE* file)
    : previousStream_(SaveStream::current), previousError_(SaveStream::error)
{
    // The initialisers above have already saved the old pair. The file is only borrowed; the scope
    // neither opens nor closes it.
    SaveStream::current = file;
    SaveStream::error = false;
}

SaveStreamScope::~SaveStreamScope()
{
    SaveStream::current = previousStream_;
    // Drops an error raised inside the scope, so callers must check the flag before the scope
    // ends.
    SaveStream::error = previousError_;
}
