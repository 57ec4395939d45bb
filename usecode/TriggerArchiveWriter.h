#pragma once
// Writes triggers.flx: entry n holds script n, its commands followed by an end command.

#include "usecode/TriggerScript.h"

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class TriggerArchiveWriter {
public:
    // The stored bytes of a script: the commands, then the end command (which is left out when
    // the commands fill all 85 places).
    static std::vector<std::uint8_t> encode(const std::vector<TriggerCommand>& commands);
    // A new archive at path with entryCount entries; scripts[n] becomes entry n. False when the
    // file cannot be written or a script number is outside the entries.
    static bool write(const std::string& path, const std::map<int, std::vector<TriggerCommand>>& scripts,
                      int entryCount);
    // Raw entries (tests of damaged archives).
    static bool writeEntries(const std::string& path, const std::map<int, std::vector<std::uint8_t>>& entries,
                             int entryCount);
};
