#pragma once
// One logical palette record in memory, and the program's palette files. The record is owned;
// getRecord hands it out borrowed (the window framework's frameworkPalette points into it for as
// long as the palette lives).

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/LogPalette.h"

class Palette {
public:
    // Palette files are told apart by their size alone.
    static constexpr std::size_t RiffFileSize = 1048;    // 24-byte header skipped, 256 x {r, g, b, flags}
    static constexpr std::size_t RiffHeaderSize = 24;
    static constexpr std::size_t EntryFileSize = 1024;   // 256 x {r, g, b, flags}
    static constexpr std::size_t RgbFileSize = 768;      // 256 x {r, g, b}, components 0 to 63
    static constexpr int FileEntryCount = 256;

    Palette();
    ~Palette();
    Palette(const Palette&) = delete;
    Palette& operator=(const Palette&) = delete;

    // True when the record holds count entries afterwards: a record of exactly count entries stays
    // as it is; otherwise a new one (version 0x300, entries cleared) replaces it. A count outside
    // 0 to 65535 is refused and changes nothing; when no memory could be had there is no record.
    bool setSize(int count);
    bool create(int count) { return setSize(count); }
    void free();
    // setSize to the other record's count, then its version and entries. False for a null record
    // (nothing changes); otherwise whether a record exists.
    bool copyFrom(const win::LOGPALETTE* other);
    // setSize(count), then count entries; false for null entries with a positive count.
    bool setEntries(const win::PALETTEENTRY* entries, int count);
    // setSize(count), then red, green and blue of count entries from triplets; flags stay.
    bool setEntriesRgb(const std::uint8_t* triplets, int count);

    // Reads a palette file into a 256-entry record. False, with the record unchanged, when the file
    // cannot be opened (a missing file is not created), its size is none of the three forms or it
    // cannot be read whole.
    bool load(const char* path);
    // The reader behind load: the bytes of a whole palette file.
    bool parse(std::span<const std::uint8_t> bytes);
    // Writes the entries, 4 bytes each with no header, replacing the file. False when there is no
    // record or the file cannot be written whole.
    bool save(const char* path) const;

    // Every entry becomes 0.
    void clear();
    // Entries outside the record are ignored. setEntry keeps the flags byte; setEntryValue sets the
    // whole entry from value's bytes, red in the low byte.
    void setEntry(int index, std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void setEntryValue(int index, std::uint32_t value);

    const win::LOGPALETTE* getRecord() const { return record.get(); }
    // The record's entries; empty without a record.
    std::span<win::PALETTEENTRY> entries();
    std::span<const win::PALETTEENTRY> entries() const;

private:
    struct RecordDeleter {
        void operator()(win::LOGPALETTE* record) const;
    };

    std::unique_ptr<win::LOGPALETTE, RecordDeleter> record;
};
