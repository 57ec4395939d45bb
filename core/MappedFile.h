#pragma once
// A whole file (or a block of anonymous shared memory) mapped into the address space behind the
// File interface: positioned reads and writes are copies into the view, which the system writes
// back to the file. Transfers never fail; they clip their count to the view. Positions and sizes are
// bytes; -1 as a position means the current one.

#include "core/File.h"

#include <cstdint>
#include <string>

class MappedFile : public File {
public:
    // preferredBase: where the view is wanted (null: anywhere); size: the mapping's size in bytes, -1
    // for the file's own length.
    explicit MappedFile(void* preferredBase = nullptr, std::int32_t size = -1);
    ~MappedFile() override;

    // Maps path (null: anonymous memory of size bytes) as one view. Read-only when access is
    // GENERIC_READ alone. A non-zero share mode is refused unless read-only. A missing file needs an
    // explicit size; a file whose length differs from size is cut or extended to size (raised to at
    // least one page) and the position is left at its end. False, closed, on any failure.
    bool open(const char* path, win::DWORD desiredAccess, win::DWORD shareMode, win::DWORD creationDisposition,
              win::DWORD flagsAndAttributes) override;
    // Flushes and unmaps the view, then closes the file; size goes back to -1.
    void close() override;
    bool isOpen() const override;
    // The new position, or 0xFFFFFFFF (position unchanged) when it would fall outside 0..size-1.
    std::uint32_t seek(std::int32_t distance, int method) override;
    std::uint32_t tell() override;
    std::uint32_t size() override;
    std::uint32_t read(void* buffer, std::uint32_t count, std::int32_t position) override;
    std::uint32_t writeLong(std::uint32_t value, std::int32_t position) override;
    std::uint32_t writeShort(std::uint16_t value, std::int32_t position) override;
    std::uint32_t writeByte(std::uint8_t value, std::int32_t position) override;
    // 0 on a read-only mapping.
    std::uint32_t write(const void* buffer, std::uint32_t count, std::int32_t position) override;
    // The zero-terminated string at the position, the rest of buffer zero-filled; the position moves
    // past the string and its zero. A string with no zero within capacity - 1 bytes (or before the
    // view's end) is cut there and still terminated. Null for a capacity below 1 or a closed file.
    char* readLine(char* buffer, int capacity, std::int32_t position) override;
    // Reads count bytes of source (at sourcePosition) straight into the view at destinationPosition,
    // clipped to the view; the position does not move. The number read.
    std::uint32_t copyRange(std::int32_t sourcePosition, std::int32_t destinationPosition, std::uint32_t count,
                            File* source) override;
    // Moves bytes from other's view (null: this one) into this view, overlap allowed, clipped to both
    // views; the position ends after the copied bytes. The number moved.
    virtual std::uint32_t copyBetween(std::int32_t sourcePosition, std::int32_t destinationPosition,
                                      std::int32_t count, MappedFile* other);
    // A mapping takes no locks and keeps its size: these answer false.
    bool lock(std::uint32_t count, std::uint32_t offset) override;
    bool unlock(std::uint32_t count, std::uint32_t offset) override;
    bool truncate(std::int32_t position) override;
    bool atEnd() override;
    // Writes the whole view back to its file.
    bool flush() override;

    // The address rounded down to the system's allocation granularity.
    static void* alignToGranularity(void* address);
    // value + pageSize - value % pageSize: a whole page more when value is already a multiple.
    void roundUpToPage(std::int32_t& value) const;
    // The system-wide name of a mapping of path: "MMF_" and the path upper-cased with every backslash
    // made an underscore.
    static std::string mappingName(const char* path);

    // The base of the view; null while closed.
    std::uint8_t* data() const { return view; }
    bool isReadOnly() const { return readOnly; }

private:
    std::uint32_t clip(std::uint32_t count) const;

    bool mapped = false;
    std::int32_t pageSize = 0;
    std::int32_t position = 0;
    std::int32_t mappingSize = -1;
    std::uint8_t* view = nullptr;
    void* preferredBase = nullptr;
    bool readOnly = true;
};
