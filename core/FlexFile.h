#pragma once
// .flx archives: a 128-byte header, a table of entryCount pairs {offset, size}, and the entries'
// data in any order with free gaps between them. The header and table are kept in memory; every
// change of a pair reaches the file at once, the header when the data end changes, on writeHeader
// and at closing. Placing an entry never moves other entries' data.

#include "core/File.h"
#include "core/FlexEntry.h"
#include "core/FlexFileHeader.h"

#include <cstdint>
#include <string>
#include <vector>

enum FlexAllocMode : int {
    AllocInPlace = 0,   // stay where the entry is when it fits, else as AllocAtEnd
    AllocAtEnd = 1,     // the last entry grows or shrinks where it is; others go to the data end
    AllocFirstFit = 2,  // the first free gap that fits, else the data end
    AllocBestFit = 3,   // the gap that leaves least over; any other value behaves as this
};

class FlexFile : public virtual File {
public:
    // A closed archive with the header defaults.
    FlexFile();
    // Opens at once (see open); the outcome is seen through isOpen.
    FlexFile(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment);
    ~FlexFile() override;

    using File::open;

    // The position itself when it is a multiple of the alignment, else the next multiple above.
    virtual std::int64_t alignUp(std::int64_t position) const;
    // An existing file is opened exclusively with access and its header and table are read and
    // checked (FlexTable); the arguments entryCount and alignment are then not used. A last entry
    // whose bytes end beyond the file (its writing stopped) is reported through FileProblems and
    // reads as empty; opened for writing, its pair is emptied in the file too. A missing
    // file is created with entryCount empty entries, unless entryCount is negative, alignment is
    // below 1 or access is GENERIC_READ alone. False, with the file closed, on any failure; the
    // reason a file was refused goes to logMessage and stays in refusal.
    virtual bool open(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment);
    // Why the last open refused an existing file as an archive ("header shorter than 128 bytes");
    // empty when it opened or failed for another reason (missing, not readable).
    const std::string& refusal() const { return refusal_; }
    // {-1, -1} for an index outside the table.
    virtual FlexEntry getEntry(int index) const;
    // Stores the pair and writes it to the table in the file; false for an index outside the table
    // or a negative field, or when the 8 bytes could not be written.
    virtual bool setEntry(int index, FlexEntry entry);
    // count -1 reads the whole entry. Reads count bytes at the entry's offset + offsetInEntry
    // (not limited to the entry); the number read, 0 for a missing or empty entry.
    virtual std::int32_t readEntry(int index, void* buffer, std::int32_t count, std::int32_t offsetInEntry);
    // Replaces the entry's data with count bytes, placing it anew by mode when its size changes;
    // the number written. A count of 0 writes nothing and keeps the entry.
    virtual std::int32_t writeEntry(int index, const void* buffer, std::int32_t count, FlexAllocMode mode);
    // Writes count bytes at offsetInEntry, growing the entry (placed anew by mode) when they pass
    // its end; an entry that moves takes its earlier bytes along. The number written.
    virtual std::int32_t writeEntryAt(int index, const void* buffer, std::int32_t count, std::int32_t offsetInEntry,
                                      FlexAllocMode mode);
    // size -1: the current file position minus the entry's offset. False for an entry that has no
    // place yet (offset 0) unless size is 0.
    virtual bool setEntrySize(int index, std::int32_t size);
    // At most 75 characters, zero-filled, 0x1A in byte 75; written at once.
    virtual bool setTitle(const char* text);
    // The 76 title bytes of the file into buffer.
    virtual bool getTitle(char* buffer);
    virtual bool setUserValue(std::int32_t value);
    virtual bool getUserValue(std::int32_t* value);
    virtual bool writeHeader();
    virtual void getHeader(FlexFileHeader* out) const;
    // newSize -1 keeps the size. Places the entry by mode and carries min(old, new size) bytes along;
    // a grown entry at the end of the file is filled out with zeros.
    virtual bool resizeEntry(int index, std::int32_t newSize, FlexAllocMode mode);
    // Chooses the entry's new place and stores its pair; data is not moved. {0, 0} for size 0 (the
    // entry is kept); {-1, -1} for an index outside the table or a place beyond 32-bit positions.
    virtual FlexEntry allocateSpace(int index, std::int32_t size, FlexAllocMode mode);
    // Makes the entry n bytes long in place where it can and leaves the file position at its start,
    // for the caller to write its bytes with File::write.
    virtual bool reserveEntry(int index, std::int32_t n);
    // The wrapping sum of the bytes after the header, each taken as signed; -1 without memory.
    virtual std::int32_t computeChecksum();
    virtual void updateChecksum();
    // Computes the checksum (into value when given); true when it equals the header's.
    virtual bool verifyChecksum(std::int32_t* value);
    // Closes as close does, with the checksum computed into the header over the final bytes.
    virtual void closeArchive();
    // 0 for an index not below entryCount, -1 for a negative index.
    virtual std::int32_t entrySize(int index) const;
    // Writes the header and cuts the file at the data end when it changed, or grows a writable
    // file that ends before its data end to it; then closes.
    void close() override;

    bool seekToEntry(int index);
    // flags[i - first] = 1 when entry i is non-empty in the file's own table, for first <= i < last
    // (last -1 means entryCount); 0 for entries outside the table.
    void getEntryPresence(std::uint8_t* flags, int first, int last);
    // The non-empty entry whose data covers position, or -1.
    int findEntryAt(std::int64_t position);
    // Every non-empty entry ends within the file, starts aligned and ends before the next begins.
    bool checkConsistency();
    // Copies the entry into destination's entry destinationIndex (-1: the same index), placed there
    // by best fit.
    bool copyEntryTo(int index, FlexFile* destination, int destinationIndex);

    std::int32_t getEntryCount() const { return static_cast<std::int32_t>(entries.size()); }
    std::int32_t getDataEnd() const { return header.dataEnd; }
    std::int32_t getAlignment() const { return header.alignment; }

private:
    bool validIndex(int index) const { return index >= 0 && index < getEntryCount(); }
    bool refuse(const char* path, const std::string& reason);
    // Cuts the file at the data end when it moved; else grows a writable file that ends before it.
    void fitLength(bool dataEndMoved);
    bool openExisting(const char* path, win::DWORD access);
    bool create(const char* path, win::DWORD access, std::int32_t entryCount, std::int32_t alignment);
    void ensureView();
    void releaseView();
    void moveInView(int index);
    void closeTables();

    FlexFileHeader header;
    std::vector<FlexEntry> entries;  // the in-memory copy of the file's table
    std::vector<int> view;           // entry indexes by ascending offset, stable; empty until used
    std::vector<int> viewPosition;   // where each entry stands in view
    std::string refusal_;
};
