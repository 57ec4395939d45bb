#pragma once
// The type names of typename.flx: per type a display name, the 16-bit shape that pictures items of
// the type in gumps and a 32-bit entry number. Entry n belongs to type n and holds i32 entryNumber,
// i16 gumpShape, then the name (entry size - 6 bytes, no terminator; only in entries of 8 bytes or
// more). While no archive is open every type reads as having no entry.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class FlexFile;

class TypeNameManager {
public:
    static constexpr std::int16_t defaultGumpShape = 7041;

    // path: the type-name archive, named after the language.
    explicit TypeNameManager(std::string path);
    ~TypeNameManager();
    TypeNameManager(const TypeNameManager&) = delete;
    TypeNameManager& operator=(const TypeNameManager&) = delete;

    // Closes any open archive and opens the archive (read-only unless writable). True when open; a
    // missing archive is not created, one that is there but cannot be opened is reported.
    bool open(bool writable);
    // Closes the archive.
    void close();
    bool isOpen() const { return archive_ != nullptr; }

    // The name's length in bytes, or -1 when the type has no name.
    int getNameLength(int type) const;
    // Copies getNameLength bytes of the name into buffer (no terminator added) and answers true;
    // false, with buffer untouched, when the type has no name.
    bool getName(int type, char* buffer) const;
    // True with the type's gump shape; false with 7041 when the type has no entry.
    bool getGumpShape(int type, std::int16_t& shape) const;
    // True with the type's entry number; false with -1 when the type has no entry.
    bool getEntryNumber(int type, std::int32_t& number) const;
    static std::int16_t getDefaultGumpShape() { return defaultGumpShape; }

private:
    // The first count bytes of the type's entry, or nothing when the entry is shorter.
    bool readStart(int type, std::uint8_t* buffer, int count) const;
    int entrySize(int type) const;

    std::string path_;
    std::unique_ptr<FlexFile> archive_;
};

// Published by the constructor; null while none exists.
extern TypeNameManager* typeNameManager;
