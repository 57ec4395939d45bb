#include "core/File.h"

#include "core/detail/LittleEndian.h"
#include "platform/win/FileFind.h"
#include "platform/win/FileSystem.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {

constexpr std::uint32_t SeekFailed = 0xFFFFFFFFu;
constexpr int MaxLineCapacity = 32767;
constexpr std::int64_t MaxPosition = std::numeric_limits<std::int32_t>::max();

// Large copies run in few calls; a limit keeps one copy from claiming all memory at once.
std::uint32_t copyBufferLimit = 64u << 20;

bool fitsPosition(std::int64_t position)
{
    return position >= 0 && position <= MaxPosition;
}

} // namespace

File::File(const char* path, win::DWORD desiredAccess, win::DWORD shareMode, win::DWORD creationDisposition,
           win::DWORD flagsAndAttributes)
{
    open(path, desiredAccess, shareMode, creationDisposition, flagsAndAttributes);
}

File::~File()
{
    File::close();
}

bool File::open(const char* path, win::DWORD access, win::DWORD share, win::DWORD disposition, win::DWORD flags)
{
    if (!path || std::strlen(path) > MaxPathLength)
        return false;
    if (isOpen())
        close();
    const win::FileHandle opened = win::createFile(path, access, share, disposition, flags);
    if (opened == win::INVALID_FILE_HANDLE)
        return false;
    handle = opened;
    setName(path);
    desiredAccess = access;
    shareMode = share;
    creationDisposition = disposition;
    flagsAndAttributes = flags;
    return true;
}

bool File::openLocked(const char* path)
{
    if (!open(path, win::GENERIC_READ | win::GENERIC_WRITE, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
              win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL))
        return false;
    while (!lock(1, 0))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    lockHeld = true;
    return true;
}

void File::close()
{
    if (!isOpen())
        return;
    if (lockHeld) {
        unlock(1, 0);
        lockHeld = false;
    }
    win::closeFile(handle);
    handle = win::INVALID_FILE_HANDLE;
    setName(nullptr);
}

bool File::isOpen() const
{
    return handle != win::INVALID_FILE_HANDLE;
}

std::uint32_t File::seek(std::int32_t distance, int method)
{
    if (!isOpen())
        return SeekFailed;
    const int whence = method == 1 ? SEEK_CUR : method == 2 ? SEEK_END : SEEK_SET;
    const off_t reached = lseek(handle, distance, whence);
    if (reached < 0 || reached > static_cast<off_t>(0xFFFFFFFEu))
        return SeekFailed;
    return static_cast<std::uint32_t>(reached);
}

std::uint32_t File::tell()
{
    return seek(0, 1);
}

std::uint32_t File::size()
{
    if (!isOpen())
        return 0;
    struct stat st {};
    if (fstat(handle, &st) != 0 || st.st_size < 0)
        return 0;
    return static_cast<std::uint32_t>(std::min<off_t>(st.st_size, 0xFFFFFFFEu));
}

std::uint32_t File::transfer(void* buffer, std::uint32_t count, bool writing)
{
    std::uint32_t total = 0;
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (total < count) {
        const ssize_t n = writing ? ::write(handle, bytes + total, count - total) : ::read(handle, bytes + total, count - total);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        total += static_cast<std::uint32_t>(n);
    }
    return total;
}

std::uint32_t File::read(void* buffer, std::uint32_t count, std::int32_t position)
{
    if (!isOpen() || !buffer)
        return 0;
    if (position != -1 && seek(position, 0) == SeekFailed)
        return 0;
    return transfer(buffer, count, false);
}

std::uint32_t File::write(const void* buffer, std::uint32_t count, std::int32_t position)
{
    if (!isOpen() || !buffer)
        return 0;
    if (position != -1 && seek(position, 0) == SeekFailed)
        return 0;
    return transfer(const_cast<void*>(buffer), count, true);
}

std::uint32_t File::writeLong(std::uint32_t value, std::int32_t position)
{
    std::uint8_t bytes[4];
    detail::storeU32(bytes, value);
    return write(bytes, 4, position);
}

std::uint32_t File::writeShort(std::uint16_t value, std::int32_t position)
{
    std::uint8_t bytes[2];
    detail::storeU16(bytes, value);
    return write(bytes, 2, position);
}

std::uint32_t File::writeByte(std::uint8_t value, std::int32_t position)
{
    return write(&value, 1, position);
}

std::uint8_t File::readByte(std::int32_t position)
{
    unsigned char bytes[1] = {};
    read(bytes, 1, position);
    return bytes[0];
}

std::uint16_t File::readShort(std::int32_t position)
{
    std::uint8_t bytes[2] = {};
    read(bytes, 2, position);
    return detail::loadU16(bytes);
}

std::uint32_t File::readLong(std::int32_t position)
{
    std::uint8_t bytes[4] = {};
    read(bytes, 4, position);
    return detail::loadU32(bytes);
}

char* File::readLine(char* buffer, int capacity, std::int32_t position)
{
    if (!isOpen() || !buffer || capacity <= 0)
        return nullptr;
    capacity = std::min(capacity, MaxLineCapacity);
    std::uint32_t start = tell();
    if (position != -1 && static_cast<std::uint32_t>(position) != start) {
        if (seek(position, 0) == SeekFailed)
            return nullptr;
        start = static_cast<std::uint32_t>(position);
    }
    const std::uint32_t got = read(buffer, static_cast<std::uint32_t>(capacity), -1);
    if (got == 0)
        return nullptr;
    for (std::uint32_t i = 0; i < got; ++i) {
        if (buffer[i] == 0x0D || buffer[i] == 0x1A) {
            const std::uint32_t skip = buffer[i] == 0x0D ? 2 : 1;
            buffer[i] = '\0';
            seek(static_cast<std::int32_t>(start + i + skip), 0);
            return buffer;
        }
    }
    if (got == static_cast<std::uint32_t>(capacity)) {
        // The last byte makes room for the terminator; the next line starts with it. A one-byte
        // buffer holds no character, so it moves on by one to make progress.
        buffer[capacity - 1] = '\0';
        const std::uint32_t kept = capacity > 1 ? got - 1 : got;
        seek(static_cast<std::int32_t>(start + kept), 0);
        return buffer;
    }
    buffer[got] = '\0';
    return buffer;
}

std::uint32_t File::copyRange(std::int32_t sourcePosition, std::int32_t destinationPosition, std::uint32_t count,
                              File* source)
{
    if (count == 0)
        return 0;
    File* from = source ? source : this;
    if (!from->isOpen() || !isOpen())
        return 0;
    const std::int64_t sourceStart = sourcePosition == -1 ? from->tell() : sourcePosition;
    const std::int64_t destinationStart = destinationPosition == -1 ? tell() : destinationPosition;
    const bool sameFile = from == this;
    if (sameFile && sourceStart == destinationStart)
        return count;
    if (!fitsPosition(sourceStart) || !fitsPosition(destinationStart) || !fitsPosition(sourceStart + count - 1)
        || !fitsPosition(destinationStart + count - 1))
        return 0;

    std::uint32_t bufferSize = std::min(count, copyBufferLimit);
    std::unique_ptr<unsigned char[]> buffer;
    while (bufferSize > 0) {
        buffer.reset(new (std::nothrow) unsigned char[bufferSize]);
        if (buffer)
            break;
        bufferSize /= 2;
    }
    if (!buffer)
        return 0;

    // Inside one file, a range copied to a higher overlapping place goes from its end backwards.
    const bool backwards = sameFile && sourceStart < destinationStart && destinationStart - sourceStart < count;
    std::uint32_t left = count;
    std::uint32_t total = 0;
    while (left > 0) {
        const std::uint32_t chunk = std::min(bufferSize, left);
        const std::uint32_t offset = backwards ? left - chunk : count - left;
        const std::uint32_t got = from->read(buffer.get(), chunk, static_cast<std::int32_t>(sourceStart + offset));
        const std::uint32_t written =
            got ? write(buffer.get(), got, static_cast<std::int32_t>(destinationStart + offset)) : 0;
        total += written;
        left -= written;
        // A short read (the range leaves the source) or a short write ends the copy.
        if (written == 0 || written < chunk)
            break;
    }
    return total;
}

std::uint32_t File::copyFrom(File* source)
{
    if (!source || source == this || !source->isOpen())
        return 0;
    const std::uint32_t copied = copyRange(0, 0, source->size(), source);
    truncate(-1);
    return copied;
}

bool File::lock(std::uint32_t count, std::uint32_t offset)
{
    return win::lockFileRange(handle, offset, count);
}

bool File::unlock(std::uint32_t count, std::uint32_t offset)
{
    return win::unlockFileRange(handle, offset, count);
}

bool File::truncate(std::int32_t position)
{
    if (!isOpen())
        return false;
    if (position != -1 && seek(position, 0) == SeekFailed)
        return false;
    const std::uint32_t end = tell();
    return end != SeekFailed && ftruncate(handle, static_cast<off_t>(end)) == 0;
}

bool File::atEnd()
{
    return static_cast<std::int32_t>(tell()) >= static_cast<std::int32_t>(size());
}

bool File::flush()
{
    return isOpen() && fsync(handle) == 0;
}

void File::setName(const char* path)
{
    if (path)
        name.assign(path, std::min<std::size_t>(std::strlen(path), MaxPathLength));
    else
        name.clear();
}

std::uint64_t File::getLastWriteTime() const
{
    return isOpen() ? win::getFileWriteTime(handle) : 0;
}

win::DWORD File::getAttributes() const
{
    return isOpen() ? win::getFileAttributes(name.c_str()) : 0;
}

bool File::setAttributes(win::DWORD attributes)
{
    return isOpen() && win::setFileAttributes(name.c_str(), attributes);
}

bool File::moveTo(const char* newPath)
{
    if (!isOpen() || !newPath || std::strlen(newPath) > MaxPathLength)
        return false;
    if (!win::moveFile(name.c_str(), newPath))
        return false;
    setName(newPath);
    return true;
}

bool File::copyTo(const char* path)
{
    if (!isOpen() || !path)
        return false;
    win::deleteFile(path);
    File copy(path, win::GENERIC_READ | win::GENERIC_WRITE, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL);
    if (!copy.isOpen())
        return false;
    const std::uint32_t copied = copy.copyRange(0, 0, size(), this);
    copy.truncate(-1);
    return copied > 0;
}

void File::setCopyBufferLimit(std::uint32_t bytes)
{
    copyBufferLimit = std::max<std::uint32_t>(bytes, 1);
}

bool fileExists(const char* path)
{
    win::FileFind find;
    win::FindData data;
    return path && find.first(path, data);
}

bool isDirectory(const char* path)
{
    win::FileFind find;
    win::FindData data;
    return path && find.first(path, data) && (data.attributes & win::FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool isNewerFile(const char* a, const char* b)
{
    const auto writeSeconds = [](const char* path) -> std::int64_t {
        win::FileFind find;
        win::FindData data;
        return path && find.first(path, data) ? win::fileTimeToUnixSeconds(data.writeTime) : 0;
    };
    return writeSeconds(a) > writeSeconds(b);
}

bool copyFile(const char* source, const char* destination)
{
    if (!source || !destination || !fileExists(source))
        return false;
    // The source is open and locked before an existing destination goes, so a source that cannot
    // be read loses nothing.
    File from(source, win::GENERIC_READ | win::GENERIC_WRITE, win::FILE_SHARE_READ | win::FILE_SHARE_WRITE,
              win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL);
    if (!from.isOpen())
        return false;
    const std::uint32_t length = from.size();
    if (!from.lock(length, 0))
        return false;
    if (fileExists(destination) && !win::deleteFile(destination))
        return false;
    File to(destination, win::GENERIC_READ | win::GENERIC_WRITE, 0, win::OPEN_ALWAYS, win::FILE_ATTRIBUTE_NORMAL);
    if (!to.isOpen())
        return false;
    return to.copyRange(0, 0, length, &from) == length;
}

bool tagEquals(const void* record, const void* tag)
{
    return record && tag && std::memcmp(record, tag, 8) == 0;
}
