#include "tests/support/ProcessBytes.h"

#include "core/Process.h"
#include "core/SaveStream.h"

#include <cstdio>

namespace testsupport {

std::vector<std::uint8_t> savedProcess(Process& process, int* saveResult)
{
    std::FILE* file = std::tmpfile();
    const int result = process.save(file);
    if (saveResult)
        *saveResult = result;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::ftell(file)));
    std::rewind(file);
    const std::size_t read = std::fread(bytes.data(), 1, bytes.size(), file);
    bytes.resize(read);
    std::fclose(file);
    return bytes;
}

int loadProcess(Process& process, const std::vector<std::uint8_t>& bytes)
{
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    // Each record is a stream of its own: an earlier short read does not carry over.
    SaveStream::error = false;
    const int result = process.load(file);
    std::fclose(file);
    return result;
}

} // namespace testsupport
