/*
 * Packs a save game into one slot file and takes it apart again. Writing runs through the save
 * stream: writeHeader puts down the tag and fields, the caller adds the thumbnail, and appendFile
 * copies files in behind their lengths. Reading takes three steps: readHeader yields the offset
 * where the members begin, readMembers turns it into a checked list of offsets and lengths, and
 * extract copies one listed member out. Both readers make the given file the stream's current one,
 * which their helpers rely on.
 */
#include "shell/SaveGameFile.h"

#include <array>
#include <cmath>
#include <cstring>

#include "core/SaveStream.h"
#include "shell/SaveGameManager.h"
#include "world/ItemPoolFiles.h"

namespace savegamefile {

constexpr int MapCount = 256;
constexpr std::size_t CopyChunk = 64 * 1024;

void writeText(const char* text)
{
    if (!text) {
        SaveStream::writeU32(0);
        return;
    }
    // The length counts the zero byte, which keeps an empty text apart from none: "abc" is stored
    // with length 4, "" with length 1 and null with length 0.
    const auto length = static_cast<std::uint32_t>(std::strlen(text) + 1);
    SaveStream::writeU32(length);
    SaveStream::write(text, 1, length);
}

// A text of the slot: length 0 for none, else that many bytes ending in a zero byte.
bool readText(std::string& text, bool& present)
{
    std::uint32_t length = 0;
    // The limit is tested before the buffer is allocated, so a damaged length cannot ask for
    // gigabytes.
    if (!SaveStream::readU32(length) || length > SaveGameFile::MaxTextLength)
        return false;
    present = length != 0;
    text.clear();
    if (!present)
        return true;
    std::string bytes(length, '\0');
    if (SaveStream::read(bytes.data(), 1, length) != length || bytes.back() != '\0')
        return false;
    text.assign(bytes.c_str());
    return true;
}

// Seeks to the end and back, so a caller can go on reading where it was; -1 when a step fails.
long fileSize(std::FILE* file)
{
    const long here = std::ftell(file);
    if (here < 0 || std::fseek(file, 0, SEEK_END) != 0)
        return -1;
    const long end = std::ftell(file);
    if (std::fseek(file, here, SEEK_SET) != 0)
        return -1;
    return end;
}

// Skips a member of length bytes at the current position after checking it lies in the file.
bool takeMember(std::FILE* file, long end, int map, std::vector<SaveGameFile::Member>& members)
{
    std::uint32_t length = 0;
    if (!SaveStream::readU32(length))
        return false;
    const long offset = std::ftell(file);
    // Comparing with the bytes that remain avoids a sum of offset and length that could overflow a
    // long. With end 1000 and offset 990, a length of 10 passes and 11 is refused.
    if (offset < 0 || std::uint64_t(length) > std::uint64_t(end - offset))
        return false;
    if (std::fseek(file, offset + static_cast<long>(length), SEEK_SET) != 0)
        return false;
    members.push_back({map, offset, length});
    return true;
}

bool processesVersionsAt(std::FILE* file, const SaveGameFile::Member& member)
{
    if (member.length < 8)
        return false;
    const long back = std::ftell(file);
    std::uint32_t version = 0;
    std::uint32_t second = 0;
    const bool ok = std::fseek(file, member.offset, SEEK_SET) == 0 && SaveStream::readU32(version, file) &&
                    SaveStream::readU32(second, file) && version == SaveGameManager::ProcessesVersion &&
                    second == SaveGameManager::ProcessesSecondVersion;
    // The seek comes first so that it happens whatever ok is; readMembers reads the first map
    // number from the restored position.
    return std::fseek(file, back, SEEK_SET) == 0 && ok;
}

// Whether the map's item store would take the pool member; one it refuses would leave the map
// without its items.
bool poolMemberTaken(std::FILE* file, const SaveGameFile::Member& member)
{
    std::vector<std::uint8_t> bytes(member.length);
    const long back = std::ftell(file);
    const bool read = back >= 0 && std::fseek(file, member.offset, SEEK_SET) == 0 &&
                      std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return std::fseek(file, back, SEEK_SET) == 0 && read && ItemPoolFiles::acceptsNonfixed(bytes);
}

// Whether value truncates to a number in [low, high].
bool truncatesWithin(float value, double low, double high)
{
    // Truncation goes towards zero, so the open bounds lie one beyond each end: for i16, 32767.9
    // passes as 32767, 32768.0 is refused and -32768.5 passes as -32768. They are double because a
    // float cannot hold INT32_MAX exactly.
    return std::isfinite(value) && value > low - 1.0 && value < high + 1.0;
}

// A place the game can stand the avatar on: x and y truncate to i32 and the height to i16 (as the
// world and the NPC table keep them), orientation and camera angles are finite.
bool placeable(const SaveGameHeader& header)
{
    const float* position = header.avatarPosition;
    bool ok = truncatesWithin(position[0], INT32_MIN, INT32_MAX) && truncatesWithin(position[1], INT32_MIN, INT32_MAX) &&
              truncatesWithin(position[2], INT16_MIN, INT16_MAX);
    for (float value : header.orientation)
        ok = ok && std::isfinite(value);
    return ok && std::isfinite(header.yaw) && std::isfinite(header.pitch) && std::isfinite(header.roll);
}

} // namespace savegamefile

void SaveGameFile::writeHeader(const SaveGameHeader& header, const char* firstText, const char* label)
{
    // The order of the fields must match readHeader, as nothing in the file names them. The texts
    // come from the arguments, not from header's own firstText and label, and the caller must
    // write the thumbnail length next.
    SaveStream::write(Tag, 1, sizeof Tag);
    savegamefile::writeText(firstText);
    savegamefile::writeText(label);
    for (float value : header.avatarPosition)
        SaveStream::writeF32(value);
    for (float value : header.orientation)
        SaveStream::writeF32(value);
    SaveStream::writeF32(header.yaw);
    SaveStream::writeF32(header.pitch);
    SaveStream::writeF32(header.roll);
    SaveStream::writeI32(header.startMap);
    SaveStream::writeI32(static_cast<std::int32_t>(header.timeOfDay));
    SaveStream::writeI32(header.day);
}

SaveGameFile::HeaderResult SaveGameFile::readHeader(std::FILE* file, SaveGameHeader& result)
{
    SaveStreamScope scope(file);
    char tag[sizeof Tag];
    if (SaveStream::read(tag, 1, sizeof tag) != sizeof tag)
        return HeaderResult::Damaged;
    if (std::memcmp(tag, Tag, sizeof Tag) != 0)
        return HeaderResult::WrongTag;
    // The fields are read into a copy that replaces result only at the very end, so each early
    // return leaves the caller's header alone.
    SaveGameHeader header = result;
    std::int32_t time = 0;
    bool ok = savegamefile::readText(header.firstText, header.hasFirstText) && savegamefile::readText(header.label, header.hasLabel);
    for (float& value : header.avatarPosition)
        ok = ok && SaveStream::readF32(value);
    for (float& value : header.orientation)
        ok = ok && SaveStream::readF32(value);
    ok = ok && SaveStream::readF32(header.yaw) && SaveStream::readF32(header.pitch) && SaveStream::readF32(header.roll) &&
         SaveStream::readI32(header.startMap) && SaveStream::readI32(time) && SaveStream::readI32(header.day);
    std::uint32_t thumbnailLength = 0;
    ok = ok && SaveStream::readU32(thumbnailLength) && thumbnailLength <= MaxThumbnailLength;
    // A thumbnail within the size limit can still run past the end of a cut-off file, so it is
    // held against the remaining bytes before its buffer is made.
    if (ok) {
        const long end = savegamefile::fileSize(file);
        const long here = std::ftell(file);
        ok = end >= 0 && here >= 0 && std::uint64_t(thumbnailLength) <= std::uint64_t(end - here);
    }
    if (ok) {
        header.thumbnail.assign(thumbnailLength, 0);
        ok = SaveStream::read(header.thumbnail.data(), 1, thumbnailLength) == thumbnailLength || thumbnailLength == 0;
    }
    const long offset = std::ftell(file);
    // The error flag is sticky and counts even when it was set before this call, so callers clear
    // it first. The offset has to fit processesOffset, an i32.
    if (!ok || SaveStream::error || offset < 0 || offset > INT32_MAX || !savegamefile::placeable(header))
        return HeaderResult::Damaged;
    header.timeOfDay = static_cast<std::uint32_t>(time);
    header.processesOffset = static_cast<std::int32_t>(offset);
    result = std::move(header);
    return HeaderResult::Read;
}

bool SaveGameFile::readMembers(std::FILE* file, long processesOffset, std::vector<Member>& members, std::string& why)
{
    SaveStreamScope scope(file);
    members.clear();
    const long end = savegamefile::fileSize(file);
    if (end < 0 || processesOffset < 0 || processesOffset > end || std::fseek(file, processesOffset, SEEK_SET) != 0) {
        why = "the save game is shorter than its header";
        return false;
    }
    // Both members stand in the slot even without a diary, which then has length 0, and their
    // order makes members.front() the processes file.
    if (!savegamefile::takeMember(file, end, Member::Processes, members) || !savegamefile::takeMember(file, end, Member::Diary, members)) {
        why = "a member of the save game runs past its end";
        return false;
    }
    if (!savegamefile::processesVersionsAt(file, members.front())) {
        why = "the save game's processes file has the wrong version";
        return false;
    }
    // Starting at -1 lets map 0 come first. As each number must exceed the one before, a duplicate
    // is refused (3 after 3) and the loop takes at most 256 pools.
    int previous = -1;
    for (;;) {
        std::int32_t map = 0;
        if (!SaveStream::readI32(map)) {
            why = "the save game has no end mark";
            return false;
        }
        // The end mark is looked for before the order test, which would otherwise refuse -1 as not
        // above previous.
        if (map == -1)
            return true;
        if (map <= previous || map >= savegamefile::MapCount) {
            why = "the save game names map " + std::to_string(map) + " out of order";
            return false;
        }
        previous = map;
        if (!savegamefile::takeMember(file, end, map, members)) {
            why = "a member of the save game runs past its end";
            return false;
        }
        if (!savegamefile::poolMemberTaken(file, members.back())) {
            why = "the save game's item pool of map " + std::to_string(map) + " is damaged";
            return false;
        }
    }
}

// Moves the position of file and does not put it back. After a failed copy a partly written file
// may remain at path.
bool SaveGameFile::extract(std::FILE* file, const Member& member, const std::string& path)
{
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    bool ok = std::fseek(file, member.offset, SEEK_SET) == 0;
    std::array<char, savegamefile::CopyChunk> buffer;
    std::uint32_t left = member.length;
    while (ok && left > 0) {
        const std::size_t part = std::min<std::size_t>(left, buffer.size());
        ok = std::fread(buffer.data(), 1, part, file) == part && std::fwrite(buffer.data(), 1, part, out) == part;
        left -= static_cast<std::uint32_t>(part);
    }
    // fclose comes first so that out is closed even after a failed copy; its result counts because
    // buffered bytes may only be written here.
    return std::fclose(out) == 0 && ok;
}

bool SaveGameFile::appendFile(const std::string& path, bool missingIsEmpty)
{
    std::FILE* in = std::fopen(path.c_str(), "rb");
    if (!in) {
        if (missingIsEmpty)
            SaveStream::writeU32(0);
        return missingIsEmpty;
    }
    const long size = savegamefile::fileSize(in);
    if (size < 0 || size > INT32_MAX) {
        std::fclose(in);
        SaveStream::error = true;
        return false;
    }
    SaveStream::writeU32(static_cast<std::uint32_t>(size));
    std::array<char, savegamefile::CopyChunk> buffer;
    long left = size;
    while (left > 0 && !SaveStream::error) {
        const std::size_t part = std::min<std::size_t>(static_cast<std::size_t>(left), buffer.size());
        if (std::fread(buffer.data(), 1, part, in) != part) {
            // The length is already written, so a short body would shift everything behind it; the
            // sticky flag makes the whole save fail instead.
            SaveStream::error = true;
            break;
        }
        SaveStream::write(buffer.data(), 1, part);
        left -= static_cast<long>(part);
    }
    std::fclose(in);
    return !SaveStream::error;
}
