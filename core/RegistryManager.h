#pragma once
// The name/number registry of registry.txt: symbolic names (model nodes, hard points, effects) and
// the numbers the data files use for them. Lines "number name" end in CR LF; a line starting with
// "/" is a comment; pairs whose number is 0 or less are ignored. Names are kept upper-cased and
// found without regard to case; a later line with the same name wins.

#include "core/RegistryName.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RegistryManager {
public:
    static constexpr std::uint32_t BucketCount = 53;
    static constexpr std::size_t MaxName = 255;

    // Reads the file at path (a missing file gives an empty registry; one that cannot be read is
    // also reported).
    explicit RegistryManager(std::string path = {});
    ~RegistryManager();
    RegistryManager(const RegistryManager&) = delete;
    RegistryManager& operator=(const RegistryManager&) = delete;

    // Drops every entry and reads the file again.
    void load();
    // Drops every entry and reads the pairs from text.
    void loadText(std::string_view text);
    // The number registered for one of the names the code looks up (core/RegistryName.h), letter
    // case ignored; 0 when none is or for no name.
    int getNumber(RegistryName name) const { return lookUp(name.text()); }
    // The same for any name (read from a file, a tool's or a test's own).
    int lookUp(const char* name) const;

    std::size_t size() const { return entries_.size(); }
    // The bucket of an upper-cased name: the sum of its characters (signed bytes) shifted left by
    // 0, 4, 8, 12, 0, ... in turn, as an unsigned 32-bit number, modulo 53.
    static std::uint32_t bucketOf(std::string_view name);

private:
    struct Entry {
        std::string name; // upper-cased
        std::int32_t number = 0;
    };

    void add(std::string name, std::int32_t number);

    std::string path_;
    std::vector<Entry> entries_;
    std::array<std::vector<std::uint32_t>, BucketCount> buckets_; // entry indexes, oldest first
};

// Published by the constructor; null while none exists.
extern RegistryManager* registryManager;
