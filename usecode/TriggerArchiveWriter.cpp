/*
 * Turns trigger scripts into bytes and stores them in a new flex archive. write encodes the
 * scripts and hands them to writeEntries, which also accepts raw bytes and does the file work.
 */
#include "usecode/TriggerArchiveWriter.h"

#include "core/FlexFile.h"
#include "platform/win/FileIo.h"

#include <cstdio>

std::vector<std::uint8_t> TriggerArchiveWriter::encode(const std::vector<TriggerCommand>& commands)
{
    std::vector<std::uint8_t> bytes;
    for (const TriggerCommand& c : commands) {
        // Six bytes per command, with the low byte first in both 16-bit fields: target type 0x1234
        // is stored as 34 12.
        bytes.insert(bytes.end(), {c.opcode, c.tagClass, static_cast<std::uint8_t>(c.targetType),
                                   static_cast<std::uint8_t>(c.targetType >> 8), static_cast<std::uint8_t>(c.operand),
                                   static_cast<std::uint8_t>(c.operand >> 8)});
    }
    if (commands.size() < static_cast<std::size_t>(TriggerScript::maxCommands))
        bytes.insert(bytes.end(), {TriggerCommand::endOpcode, 16, 0, 0, 0, 0});
    return bytes;
}

bool TriggerArchiveWriter::write(const std::string& path, const std::map<int, std::vector<TriggerCommand>>& scripts,
                                 int entryCount)
{
    std::map<int, std::vector<std::uint8_t>> entries;
    for (const auto& [id, commands] : scripts)
        entries[id] = encode(commands);
    return writeEntries(path, entries, entryCount);
}

bool TriggerArchiveWriter::writeEntries(const std::string& path, const std::map<int, std::vector<std::uint8_t>>& entries,
                                        int entryCount)
{
    // Clears away an old archive so that none of its entries carry over.
    std::remove(path.c_str());
    FlexFile archive;
    if (!archive.open(path.c_str(), win::GENERIC_READ | win::GENERIC_WRITE, entryCount, 1))
        return false;
    bool ok = true;
    for (const auto& [id, bytes] : entries) {
        // A bad number makes the result false, but the remaining entries are still written.
        if (id < 0 || id >= entryCount) {
            ok = false;
            continue;
        }
        if (!bytes.empty())
            ok = archive.writeEntry(id, bytes.data(), static_cast<std::int32_t>(bytes.size()), AllocAtEnd) ==
                     static_cast<std::int32_t>(bytes.size()) && ok;
    }
    archive.close();
    return ok;
}
