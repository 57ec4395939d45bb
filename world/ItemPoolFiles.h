#pragma once
// The pool files of a map N: "fixed.%d" holds the compact pool image at offset 0; "nonfixed.%d"
// holds the store's unplaced-list head (i32, negative = compact pool offset) at offset 0 and the
// full pool image at offset 4. Folder choice belongs to the map item store; these take whole paths.

#include <cstdint>
#include <span>
#include <string>

class ItemPagePool;

class ItemPoolFiles {
public:
    static std::string fixedName(int mapNumber);
    static std::string nonfixedName(int mapNumber);

    // Write the file whole through a temporary file renamed over it; false on any failure, which
    // leaves the file that was there.
    static bool writeFixed(const char* path, const ItemPagePool& compactPool);
    static bool writeNonfixed(const char* path, std::int32_t unplacedHead, const ItemPagePool& fullPool);
    // Read the file; false ("Error loading %s" to the log for a damaged image) leaves the pool
    // and the head as they were.
    static bool readFixed(const char* path, ItemPagePool& compactPool);
    static bool readNonfixed(const char* path, std::int32_t& unplacedHead, ItemPagePool& fullPool);
    // The same over a nonfixed file's bytes; name is used in the log text.
    static bool readNonfixed(std::span<const std::uint8_t> bytes, const char* name, std::int32_t& unplacedHead,
                             ItemPagePool& fullPool);
    // Whether a map's item store would take a nonfixed file of these bytes, without reading it in.
    static bool acceptsNonfixed(std::span<const std::uint8_t> bytes);
};
