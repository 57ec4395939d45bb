#pragma once
// A scratch file for fuzz targets whose reader opens a path rather than a stream: each input is
// written to it whole before the reader runs.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>

// "<TMPDIR or /tmp>/q7-fuzz-<stem>-<pid><suffix>": one name per target and process, so that
// parallel fuzz jobs never share a file.
inline std::string fuzzScratchPath(const char* stem, const char* suffix = "")
{
    const char* tmp = std::getenv("TMPDIR");
    return std::string(tmp && *tmp ? tmp : "/tmp") + "/q7-fuzz-" + stem + "-" + std::to_string(getpid()) + suffix;
}

// Replaces the file's contents with the input; false when it cannot be written in full.
inline bool writeFuzzScratch(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return false;
    const bool written = size == 0 || std::fwrite(data, 1, size, file) == size;
    return std::fclose(file) == 0 && written;
}
