/*
 * Puts the File interface over one mmap view of a file or of anonymous shared memory. open settles
 * the size, resizes the file where needed and maps it; after that seek, read, write and readLine
 * work on view, position and mappingSize, with clip holding transfers inside the view. The
 * position may equal the size after a transfer, though seek refuses that value. close writes back,
 * unmaps and resets these fields.
 */
#include "core/MappedFile.h"

#include "core/detail/LittleEndian.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr std::uint32_t SeekFailed = 0xFFFFFFFFu;

std::int32_t systemPageSize()
{
    const long page = sysconf(_SC_PAGESIZE);
    return page > 0 ? static_cast<std::int32_t>(page) : 4096;
}

} // namespace

MappedFile::MappedFile(void* preferredBase, std::int32_t size)
    : pageSize(systemPageSize()), mappingSize(size), preferredBase(preferredBase)
{
}

MappedFile::~MappedFile()
{
    MappedFile::close();
}

// C:\Data\a.bin gives MMF_C:_DATA_A.BIN; forward slashes stay, and a null path gives just the
// prefix.
std::string MappedFile::mappingName(const char* path)
{
    std::string name = "MMF_";
    for (const char* c = path; c && *c; ++c)
        name += *c == '\\' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(*c)));
    return name;
}

void* MappedFile::alignToGranularity(void* address)
{
    // With 4096-byte pages 0x12345 becomes 0x12000. Null stays null, which leaves the choice of
    // address to mmap.
    const auto granularity = static_cast<std::uintptr_t>(systemPageSize());
    return reinterpret_cast<void*>(reinterpret_cast<std::uintptr_t>(address) / granularity * granularity);
}

void MappedFile::roundUpToPage(std::int32_t& value) const
{
    value = value + pageSize - value % pageSize;
}

bool MappedFile::open(const char* path, win::DWORD access, win::DWORD share, win::DWORD disposition,
                      win::DWORD flags)
{
    // Closing an open object also drops the size and base given to the constructor, so the new
    // file is mapped at its own length and has to exist already.
    if (isOpen() || File::isOpen())
        close();
    readOnly = access == win::GENERIC_READ;
    if (share != 0 && !readOnly)
        return false;

    int descriptor = -1;
    if (path) {
        // Asked before File::open, which may create the file and so hide that it was missing.
        const bool existed = fileExists(path);
        if (!existed && mappingSize == -1)
            return false;
        if (!File::open(path, access, share, disposition, flags))
            return false;
        // A descriptor of our own for the mapping; the File part keeps its handle.
        descriptor = win::createFile(getName(), access, 0, win::OPEN_EXISTING, flags);
        // Positions and sizes are signed 32-bit values, so a file of more than 0x7FFFFFFF bytes is
        // turned away.
        struct stat status {};
        if (descriptor < 0 || fstat(descriptor, &status) != 0 || status.st_size > 0x7FFFFFFF) {
            if (descriptor >= 0)
                ::close(descriptor);
            close();
            return false;
        }
        const auto length = static_cast<std::int32_t>(status.st_size);
        if (mappingSize == -1)
            mappingSize = length;
        // With 4096-byte pages, a file of 100 bytes opened with size 50 grows to 4096 bytes. A
        // read-only open cannot resize, so there a length that differs from the size fails.
        if (!existed || length != mappingSize) {
            mappingSize = std::max(mappingSize, pageSize);
            if (readOnly || ftruncate(descriptor, mappingSize) != 0) {
                ::close(descriptor);
                close();
                return false;
            }
            position = mappingSize;
        }
    } else {
        if (mappingSize == -1)
            return false;
        mappingSize = std::max(mappingSize, pageSize);
    }
    // An empty file opened with size -1 ends here, as mmap refuses a length of 0.
    if (mappingSize <= 0) {
        if (descriptor >= 0)
            ::close(descriptor);
        close();
        return false;
    }

    const int protection = readOnly ? PROT_READ : PROT_READ | PROT_WRITE;
    const int mapFlags = path ? MAP_SHARED : MAP_SHARED | MAP_ANONYMOUS;
    // Without MAP_FIXED the base is only a hint; the view may land elsewhere, so data() is the
    // address to use.
    void* base = mmap(alignToGranularity(preferredBase), static_cast<std::size_t>(mappingSize), protection, mapFlags,
                      descriptor, 0);
    if (descriptor >= 0)
        ::close(descriptor);
    if (base == MAP_FAILED) {
        close();
        return false;
    }
    mapped = true;
    view = static_cast<std::uint8_t*>(base);
    if (!preferredBase)
        preferredBase = base;
    return true;
}

void MappedFile::close()
{
    // Has to come before the resets below, since msync and munmap need the mapped length.
    if (view) {
        if (!readOnly)
            msync(view, static_cast<std::size_t>(mappingSize), MS_SYNC);
        munmap(view, static_cast<std::size_t>(mappingSize));
    }
    // File::close asks isOpen, which answers for the mapping: keep it answering true meanwhile.
    mapped = true;
    File::close();
    mapped = false;
    position = 0;
    mappingSize = -1;
    view = nullptr;
    preferredBase = nullptr;
}

bool MappedFile::isOpen() const
{
    return mapped;
}

std::uint32_t MappedFile::seek(std::int32_t distance, int method)
{
    // 64 bits wide, so that adding a large distance cannot overflow before the range check. With
    // size 4096, method 2 and distance -1 give 4095, while distance 0 is refused.
    std::int64_t target = distance;
    if (method == 1)
        target += position;
    else if (method == 2)
        target += mappingSize;
    else if (method != 0)
        return SeekFailed;
    if (!mapped || target < 0 || target >= mappingSize)
        return SeekFailed;
    position = static_cast<std::int32_t>(target);
    return static_cast<std::uint32_t>(position);
}

std::uint32_t MappedFile::tell()
{
    return static_cast<std::uint32_t>(position);
}

std::uint32_t MappedFile::size()
{
    return static_cast<std::uint32_t>(mappingSize);
}

std::uint32_t MappedFile::clip(std::uint32_t count) const
{
    // At position 4090 of 4096 a count of 10 becomes 6; at the end or while closed it becomes 0.
    if (!view || position >= mappingSize)
        return 0;
    return std::min(count, static_cast<std::uint32_t>(mappingSize - position));
}

std::uint32_t MappedFile::read(void* buffer, std::uint32_t count, std::int32_t at)
{
    if (at != -1)
        seek(at, 0);
    count = clip(count);
    if (count > 0)
        std::memcpy(buffer, view + position, count);
    position += static_cast<std::int32_t>(count);
    return count;
}

std::uint32_t MappedFile::write(const void* buffer, std::uint32_t count, std::int32_t at)
{
    // Tested before the seek, so a refused write leaves the position alone. Storing into a
    // PROT_READ view would raise a memory fault.
    if (readOnly)
        return 0;
    if (at != -1)
        seek(at, 0);
    count = clip(count);
    if (count > 0)
        std::memcpy(view + position, buffer, count);
    position += static_cast<std::int32_t>(count);
    return count;
}

std::uint32_t MappedFile::writeLong(std::uint32_t value, std::int32_t at)
{
    std::uint8_t bytes[4];
    detail::storeU32(bytes, value);
    return write(bytes, 4, at);
}

std::uint32_t MappedFile::writeShort(std::uint16_t value, std::int32_t at)
{
    std::uint8_t bytes[2];
    detail::storeU16(bytes, value);
    return write(bytes, 2, at);
}

std::uint32_t MappedFile::writeByte(std::uint8_t value, std::int32_t at)
{
    return write(&value, 1, at);
}

char* MappedFile::readLine(char* buffer, int capacity, std::int32_t at)
{
    if (!view || capacity < 1)
        return nullptr;
    if (at != -1)
        seek(at, 0);
    std::memset(buffer, 0, static_cast<std::size_t>(capacity));
    // Looks at capacity bytes, one more than can be kept, so a zero right behind a text that fills
    // the buffer is still found and skipped. With capacity 4, abc and its zero move the position
    // by 4; abcd is cut to abc and moves it by 3.
    const std::uint32_t available = clip(static_cast<std::uint32_t>(capacity));
    const std::uint8_t* start = view + position;
    const auto* zero = static_cast<const std::uint8_t*>(std::memchr(start, 0, available));
    std::uint32_t length = zero ? static_cast<std::uint32_t>(zero - start) : available;
    length = std::min(length, static_cast<std::uint32_t>(capacity - 1));
    std::memcpy(buffer, start, length);
    const bool terminated = zero && static_cast<std::uint32_t>(zero - start) == length;
    position += static_cast<std::int32_t>(length + (terminated ? 1 : 0));
    return buffer;
}

std::uint32_t MappedFile::copyRange(std::int32_t sourcePosition, std::int32_t destinationPosition,
                                    std::uint32_t count, File* source)
{
    if (!source || static_cast<std::int32_t>(count) <= 0 || readOnly)
        return 0;
    // The position is borrowed so that seek and clip can work on the destination, and is put back
    // before source is read.
    const std::int32_t saved = position;
    if (destinationPosition != -1)
        seek(destinationPosition, 0);
    const std::int32_t destination = position;
    count = clip(count);
    position = saved;
    if (count == 0)
        return 0;
    return source->read(view + destination, count, sourcePosition);
}

std::uint32_t MappedFile::copyBetween(std::int32_t sourcePosition, std::int32_t destinationPosition, std::int32_t count,
                                      MappedFile* other)
{
    MappedFile* source = other ? other : this;
    if (!view || !source->view || readOnly)
        return 0;
    const std::int32_t destination = destinationPosition == -1 ? position : destinationPosition;
    if (sourcePosition < 0 || destination < 0 || sourcePosition >= source->mappingSize || destination >= mappingSize)
        return 0;
    count = std::min({count, source->mappingSize - sourcePosition, mappingSize - destination});
    if (count <= 0)
        return 0;
    // Both ranges may lie in the same view and overlap, which memcpy does not allow.
    std::memmove(view + destination, source->view + sourcePosition, static_cast<std::size_t>(count));
    position = destination + count;
    return static_cast<std::uint32_t>(count);
}

bool MappedFile::lock(std::uint32_t, std::uint32_t)
{
    return false;
}

bool MappedFile::unlock(std::uint32_t, std::uint32_t)
{
    return false;
}

bool MappedFile::truncate(std::int32_t)
{
    return false;
}

bool MappedFile::atEnd()
{
    // Also true while closed, when the position is 0 and the size -1.
    return position >= mappingSize;
}

bool MappedFile::flush()
{
    return view && msync(view, static_cast<std::size_t>(mappingSize), MS_SYNC) == 0;
}
