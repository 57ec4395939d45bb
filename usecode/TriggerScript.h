#pragma once
// A trigger script as the interpreter holds it: up to 85 commands of 6 bytes read from one entry
// of triggers.flx. Only the commands the entry holds exist; past them the script has ended.
//
// Command, little-endian: u8 opcode (0xFF ends the script), u8 tag class (low 5 bits), u16 target
// type (low 13 bits), u16 operand.

#include <array>
#include <cstdint>

class FlexFile;

struct TriggerCommand {
    std::uint8_t opcode = 0;
    std::uint8_t tagClass = 16; // low 5 bits in use
    std::uint16_t targetType = 0;
    std::uint16_t operand = 0;

    static constexpr std::uint8_t endOpcode = 0xFF;
    static constexpr std::uint8_t labelOpcode = 22;
    static constexpr std::uint16_t anyType = 8191;

    int tagBits() const { return tagClass & 0x1F; }
    int type() const { return targetType & 0x1FFF; }
};

class TriggerScript {
public:
    static constexpr int maxCommands = 85;
    static constexpr int commandSize = 6;
    static constexpr int byteSize = maxCommands * commandSize;

    // An empty script.
    TriggerScript();

    // Entry id of the archive (null: none); a missing, empty or short entry gives the commands it
    // holds, none for the first two. Nothing of an earlier script stays.
    void read(FlexFile* archive, int id);
    // Replaces the script with the bytes (tests, tools).
    void assign(const std::uint8_t* bytes, int count);

    // Commands before the first end command, at most the count read.
    int commandCount() const { return count_; }
    TriggerCommand command(int index) const;
    // Index of the first label command with the label number, or -1.
    int findLabel(int label) const;

private:
    void finishRead(int bytesRead);

    std::array<std::uint8_t, byteSize> bytes_{};
    int count_ = 0;
};
