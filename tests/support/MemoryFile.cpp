/*
 * Moves bytes into a temporary file and back out, rewinding so that reading starts at the first
 * byte.
 */
#include "tests/support/MemoryFile.h"

namespace testsupport {

File fileWith(const Bytes& bytes)
{
    File file(std::tmpfile());
    if (!bytes.empty())
        std::fwrite(bytes.data(), 1, bytes.size(), file.get());
    std::rewind(file.get());
    return file;
}

Bytes contentsOf(std::FILE* file)
{
    std::fflush(file);
    std::rewind(file);
    Bytes bytes;
    // An int keeps EOF apart from the byte 0xFF.
    int c;
    while ((c = std::fgetc(file)) != EOF)
        bytes.push_back(static_cast<unsigned char>(c));
    return bytes;
}

} // namespace testsupport
