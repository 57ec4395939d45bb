#pragma once

#include "core/FlexEntry.h"
#include "core/FlexFileHeader.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// Reads and checks the header and entry table of a .flx archive from bytes, apart from any file,
// so that the archive class, tests and fuzzers share one reader. An archive is refused when:
// its header is short; the file is longer than 32-bit positions allow; its alignment is below 1;
// its entry count is negative or its table does not fit in the file; an entry's offset or size is
// negative; a non-empty entry starts inside the header or table or not at a multiple of the
// alignment, or ends beyond the file while another entry's data lies after it; an empty entry's
// offset is neither 0 nor past the table; its data end lies below the table or below the end of an
// entry (appended data would overwrite that entry), or beyond the aligned end of the file and of
// its entries (appended data would land there). The last entry in the file may end beyond it: an
// archive whose writing stopped between that entry's pair and its bytes. The entry is then taken
// as empty (getInterrupted names it) and the rest is read as it stands.
class FlexTable {
public:
    // bytes: the archive file from byte 0, at least its header and table (more is ignored);
    // fileLength: the length of the whole file. False, with getFailure(), when refused.
    bool parse(std::span<const std::uint8_t> bytes, std::uint64_t fileLength);

    // Checks what the header alone decides; empty when it is acceptable.
    static std::string checkHeader(const FlexFileHeader& header, std::uint64_t fileLength);
    // 128 + 8 × entryCount; 0 when entryCount is negative or the table would pass 32-bit positions.
    static std::uint64_t tableEnd(std::int32_t entryCount);

    const FlexFileHeader& getHeader() const { return header; }
    const std::vector<FlexEntry>& getEntries() const { return entries; }
    std::vector<FlexEntry> takeEntries() { return std::move(entries); }
    // Why parse refused the bytes; empty after a success.
    const std::string& getFailure() const { return failure; }
    // The entry taken as empty because its bytes end beyond the file, or -1; with what was wrong.
    int getInterrupted() const { return interrupted; }
    const std::string& getInterruption() const { return interruption; }

private:
    bool fail(std::string reason);

    FlexFileHeader header;
    std::vector<FlexEntry> entries;
    std::string failure;
    int interrupted = -1;
    std::string interruption;
};
