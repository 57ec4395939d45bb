#pragma once
// The one class through which the game reads and writes its data files, and the file queries and
// copies around it. Sizes and positions are 32-bit; every operation that takes a position treats -1
// as the current position and any other value as an offset from the start, to which it seeks first.
// Values of 2 and 4 bytes are little-endian. Failures are reported by results only.

#include "platform/win/FileIo.h"

#include <cstdint>
#include <string>

class File {
public:
    // The longest path kept: the name and the system's path limit stop at 259 characters.
    static constexpr int MaxPathLength = 259;

    // Closed; the open parameters default to read-write, exclusive, open-always, normal.
    File() = default;
    // Opens at once; the outcome is seen through isOpen.
    File(const char* path, win::DWORD desiredAccess, win::DWORD shareMode, win::DWORD creationDisposition,
         win::DWORD flagsAndAttributes);
    // Closes the handle (File::close; a derived class closes its own part first).
    virtual ~File();
    File(const File&) = delete;
    File& operator=(const File&) = delete;

    // False for a null path or one longer than MaxPathLength, or when the system refuses. On success
    // the path and the four parameters are kept. An open file is closed first.
    virtual bool open(const char* path, win::DWORD desiredAccess, win::DWORD shareMode,
                      win::DWORD creationDisposition, win::DWORD flagsAndAttributes);
    // Opens read-write, shared, open-always, and waits until it holds the one-byte lock at offset 0,
    // which close releases.
    virtual bool openLocked(const char* path);
    // Nothing when closed.
    virtual void close();
    virtual bool isOpen() const;
    // method 0 start, 1 current, 2 end; the new position, or 0xFFFFFFFF on failure.
    virtual std::uint32_t seek(std::int32_t distance, int method);
    virtual std::uint32_t tell();
    virtual std::uint32_t size();
    // The number of bytes transferred; a short count is the caller's to notice.
    virtual std::uint32_t read(void* buffer, std::uint32_t count, std::int32_t position);
    virtual std::uint32_t writeLong(std::uint32_t value, std::int32_t position);
    virtual std::uint32_t writeShort(std::uint16_t value, std::int32_t position);
    virtual std::uint32_t writeByte(std::uint8_t value, std::int32_t position);
    virtual std::uint32_t write(const void* buffer, std::uint32_t count, std::int32_t position);
    // One line of a DOS text file into buffer (capacity at most 32,767): CR ends a line and the byte
    // after it is skipped; Ctrl-Z ends a line; a bare LF is an ordinary character. A line longer than
    // capacity - 1 comes back in pieces of capacity - 1 characters, nothing lost. Null for a closed
    // file, a zero capacity or the end of the file.
    virtual char* readLine(char* buffer, int capacity, std::int32_t position);
    // Bytes not read count as 0.
    virtual std::uint8_t readByte(std::int32_t position);
    virtual std::uint16_t readShort(std::int32_t position);
    virtual std::uint32_t readLong(std::int32_t position);
    // Copies count bytes from source (null: this file) to this file, overlapping ranges included;
    // the number written.
    virtual std::uint32_t copyRange(std::int32_t sourcePosition, std::int32_t destinationPosition, std::uint32_t count,
                                    File* source);
    // The whole source to position 0, then this file ends after the copy; the number copied.
    virtual std::uint32_t copyFrom(File* source);
    // Exclusive, without waiting, against every other handle of any process.
    virtual bool lock(std::uint32_t count, std::uint32_t offset);
    virtual bool unlock(std::uint32_t count, std::uint32_t offset);
    virtual bool truncate(std::int32_t position);
    virtual bool atEnd();
    virtual bool flush();

    // Empties the name for null.
    void setName(const char* path);
    const char* getName() const { return name.c_str(); }
    // System file time (100 ns since 1601); 0 when closed.
    std::uint64_t getLastWriteTime() const;
    // 0 when closed.
    win::DWORD getAttributes() const;
    bool setAttributes(win::DWORD attributes);
    // Renames the open file; false when closed or when newPath exists.
    bool moveTo(const char* newPath);
    // Replaces path with a copy of this file; true when any byte was copied.
    bool copyTo(const char* path);

    win::DWORD getDesiredAccess() const { return desiredAccess; }

    // The largest buffer copyRange tries before halving (bytes; at least 1).
    static void setCopyBufferLimit(std::uint32_t bytes);

private:
    std::uint32_t transfer(void* buffer, std::uint32_t count, bool writing);

    std::string name;  // path of the last successful open; empty while closed
    win::FileHandle handle = win::INVALID_FILE_HANDLE;
    win::DWORD desiredAccess = win::GENERIC_READ | win::GENERIC_WRITE;
    win::DWORD shareMode = 0;
    win::DWORD creationDisposition = win::OPEN_ALWAYS;
    win::DWORD flagsAndAttributes = win::FILE_ATTRIBUTE_NORMAL;
    bool lockHeld = false;
};

// True when the path names an existing file or folder; wildcards are allowed.
bool fileExists(const char* path);
// True when the first match of path is a folder.
bool isDirectory(const char* path);
// True when a was written later than b (whole seconds; a missing file counts as written at 0).
bool isNewerFile(const char* a, const char* b);
// Copies source over destination under a lock of the whole source; true when every byte arrived.
// A source that is missing or cannot be opened and locked leaves the destination untouched.
bool copyFile(const char* source, const char* destination);
// True when the first eight bytes of record equal those of tag.
bool tagEquals(const void* record, const void* tag);
