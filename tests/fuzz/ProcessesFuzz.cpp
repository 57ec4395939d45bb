// The processes file reader over arbitrary bytes, without a running game: the version words, the
// fixed blocks and the clock processes are read and checked, and a damaged file is reported, never
// trusted. The fast-area block reader runs over the same bytes.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/ProcessTable.h"
#include "core/SaveStream.h"
#include "shell/SaveGameManager.h"
#include "tests/fuzz/FuzzScratch.h"
#include "world/fastarea/FastArea.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string path = fuzzScratchPath("processes");
    if (!writeFuzzScratch(path, data, size))
        return 0;

    SaveGameManager::setMessageSink([](const char*) {});
    SaveGameManager::setFatalHandler([](const char*) {});
    initProcessTable();
    // Without a game every file is refused, at the latest where its map is looked for.
    if (SaveGameManager::readProcesses(path.c_str()))
        std::abort();
    if (SaveGameManager::loading || SaveStream::current)
        std::abort();
    killAllProcesses();
    initProcessTable();

    std::FILE* in = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (!in)
        return 0;
    {
        SaveStreamScope scope(in);
        FastArea::skipBlock();
    }
    std::fclose(in);
    return 0;
}
