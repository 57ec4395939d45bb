#pragma once
// Fuzz input as a standard-I/O stream for the save-record readers, with the process table
// prepared once so that controllers made for a record are never registered.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/ProcessTable.h"

// A temporary file holding the bytes, positioned at its start; null when none can be made.
inline std::FILE* fuzzFile(const std::uint8_t* data, std::size_t size)
{
    static const bool prepared = [] {
        initProcessTable();
        setProcessRegistrationEnabled(false);
        return true;
    }();
    (void)prepared;
    std::FILE* file = std::tmpfile();
    if (!file)
        return nullptr;
    if (size > 0 && std::fwrite(data, 1, size, file) != size) {
        std::fclose(file);
        return nullptr;
    }
    std::rewind(file);
    return file;
}
