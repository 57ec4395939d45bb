#pragma once
// Fuzz input as a standard-I/O stream for the save-record readers, with the process table
// prepared once so that controllers made for a record are never registered.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <vector>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"

// A temporary file holding the bytes, positioned at its start, made the save stream with its error
// flag cleared for the object's life (as a game load does), so that one input's failed read does
// not fail every later one. get() is null when no file can be made.
class FuzzFile {
public:
    FuzzFile(const std::uint8_t* data, std::size_t size)
    {
        static const bool prepared = [] {
            initProcessTable();
            setProcessRegistrationEnabled(false);
            return true;
        }();
        (void)prepared;
        file_ = std::tmpfile();
        if (!file_)
            return;
        if (size > 0 && std::fwrite(data, 1, size, file_) != size) {
            std::fclose(file_);
            file_ = nullptr;
            return;
        }
        std::rewind(file_);
        scope_.emplace(file_);
    }
    ~FuzzFile()
    {
        scope_.reset();
        if (file_)
            std::fclose(file_);
    }
    FuzzFile(const FuzzFile&) = delete;
    FuzzFile& operator=(const FuzzFile&) = delete;

    std::FILE* get() const { return file_; }

private:
    std::FILE* file_ = nullptr;
    std::optional<SaveStreamScope> scope_;
};

// The bytes a record's owner writes with save(FILE*), empty unless the save answers 1.
template <class Saver>
std::vector<std::uint8_t> savedBytes(Saver& owner)
{
    std::vector<std::uint8_t> bytes;
    std::FILE* out = std::tmpfile();
    if (!out)
        return bytes;
    if (owner.save(out) == 1) {
        bytes.resize(static_cast<std::size_t>(std::ftell(out)));
        std::rewind(out);
        if (std::fread(bytes.data(), 1, bytes.size(), out) != bytes.size())
            bytes.clear();
    }
    std::fclose(out);
    return bytes;
}
