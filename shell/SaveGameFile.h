#pragma once
// The slot file of a save game, q7game%d.sav:
//   tag "Q7:008" (6 bytes); u32 length and bytes of the first text and of the label (each with
//   its zero byte; length 0 for none); position 3 x f32; orientation 4 x f32 (w, x, y, z); yaw,
//   pitch, roll f32; map, time, day i32; u32 thumbnail length and block; u32 length and bytes of
//   the processes file; u32 length and bytes of diary.txt; for each map with a pool file, in
//   ascending order, i32 map, u32 length and the bytes of nonfixed.<map>; i32 -1.
// Readers check every length against the file before they trust it.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct SaveGameHeader;

class SaveGameFile {
public:
    static constexpr char Tag[6] = {'Q', '7', ':', '0', '0', '8'};
    static constexpr char StartTag[6] = {'Q', '7', '.', '0', '0', '8'};
    // Texts and thumbnails larger than these are damage, not content.
    static constexpr std::uint32_t MaxTextLength = 65536;
    static constexpr std::uint32_t MaxThumbnailLength = 1 << 20;

    enum class HeaderResult { Read, WrongTag, Damaged };

    // Writes the tag and the header fields, without the thumbnail, through the save stream.
    static void writeHeader(const SaveGameHeader& header, const char* firstText, const char* label);
    // Reads the tag and the header, with the thumbnail, from the save stream's current position;
    // header.processesOffset becomes the position after it. header is changed only when Read. A
    // position beyond what the world holds (x, y in i32, height in i16) or a position, orientation
    // or angle that is not a number is Damaged.
    static HeaderResult readHeader(std::FILE* file, SaveGameHeader& header);

    // A member of the slot: the processes file (map -2), diary.txt (map -1) or a map's pool file.
    struct Member {
        static constexpr int Processes = -2;
        static constexpr int Diary = -1;
        int map;
        long offset;           // of the bytes in the slot file
        std::uint32_t length;
    };
    // Lists the members after the header, checking that each lies within the file, that the map
    // numbers are 0 to 255 and ascending, that the end mark follows, that the processes file
    // carries its version words and that the item store takes every pool file. False, with what is
    // wrong in why, otherwise.
    static bool readMembers(std::FILE* file, long processesOffset, std::vector<Member>& members, std::string& why);
    // Copies a member into a new file at path; false when either side fails.
    static bool extract(std::FILE* file, const Member& member, const std::string& path);
    // Appends the whole file at path as u32 length and bytes through the save stream; a missing
    // file is written as length 0 when missingIsEmpty, else writes nothing and answers false.
    static bool appendFile(const std::string& path, bool missingIsEmpty);
};
