#pragma once
// Temporary standard-I/O files for tests of records written to and read from files.

#include <cstdio>
#include <memory>
#include <vector>

namespace testsupport {

using Bytes = std::vector<unsigned char>;

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

// An anonymous temporary file holding the bytes, positioned at its start.
File fileWith(const Bytes& bytes);
// Everything the file holds; leaves it positioned at its end.
Bytes contentsOf(std::FILE* file);

} // namespace testsupport
