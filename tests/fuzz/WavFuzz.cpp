// Stand-alone sample files over arbitrary bytes, loaded as WAV and as header files.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include <unistd.h>

#include "audio/archives/SampleFile.h"

// Writes the input under each extension in turn and loads it through the factory. Refusal is fine,
// but a sample that loads must hold exactly as many bytes as its header says.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string base = [] {
        const char* tmp = std::getenv("TMPDIR");
        return std::string(tmp && *tmp ? tmp : "/tmp") + "/q7-fuzz-sample-" + std::to_string(getpid());
    }();
    for (const char* extension : {".wav", ".uxa"}) {
        const std::string path = base + extension;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (!file)
            return 0;
        const bool written = std::fwrite(data, 1, size, file) == size;
        if (std::fclose(file) != 0 || !written)
            return 0;
        // An empty input is still written and removed, but never handed to the factory.
        if (size > 0) {
            auto sample = sampleFileFactory(path.c_str());
            // A null sample or a failed load ends the condition early, so sizes are compared only
            // after success.
            if (sample && sample->load() && sample->data().size() != sample->header().dataLength)
                std::abort();
        }
        std::remove(path.c_str());
    }
    return 0;
}
