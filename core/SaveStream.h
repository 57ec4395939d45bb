#pragma once
// The save stream: the one open save file and its sticky error flag. Every saving class writes and
// reads its fields through these calls one after another, and the caller checks the flag once at
// the end. Numbers are little-endian.

#include <cstddef>
#include <cstdint>
#include <cstdio>

class SaveStream {
public:
    // The current save file, or null.
    static std::FILE* current;
    // Set by the first short transfer (or a transfer without a file); every later transfer then
    // does nothing and answers 0.
    static bool error;

    // Transfers count items of size bytes; file null means the current stream. Answers the items
    // transferred. A count of 0 transfers nothing and is no error.
    static std::size_t write(const void* data, std::size_t size, std::size_t count, std::FILE* file = nullptr);
    static std::size_t read(void* data, std::size_t size, std::size_t count, std::FILE* file = nullptr);

    // Fixed-width fields; each answers false (and sets the error) when it was not transferred. A
    // read that fails leaves value unchanged.
    static bool writeU32(std::uint32_t value, std::FILE* file = nullptr);
    static bool readU32(std::uint32_t& value, std::FILE* file = nullptr);
    static bool writeI32(std::int32_t value, std::FILE* file = nullptr);
    static bool readI32(std::int32_t& value, std::FILE* file = nullptr);
    static bool writeU16(std::uint16_t value, std::FILE* file = nullptr);
    static bool readU16(std::uint16_t& value, std::FILE* file = nullptr);
    static bool writeF32(float value, std::FILE* file = nullptr);
    static bool readF32(float& value, std::FILE* file = nullptr);
};

// Makes a file the save stream with its error flag cleared for the scope, then gives the previous
// stream and flag back.
class SaveStreamScope {
public:
    explicit SaveStreamScope(std::FILE* file);
    ~SaveStreamScope();
    SaveStreamScope(const SaveStreamScope&) = delete;
    SaveStreamScope& operator=(const SaveStreamScope&) = delete;

private:
    std::FILE* previousStream_;
    bool previousError_;
};
