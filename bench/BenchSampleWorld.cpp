#include "bench/BenchSampleWorld.h"

#include "tools/SampleWorld.h"
#include "tools/SampleWorldWriter.h"

bool buildSampleWorld(const std::string& folder, std::string& error)
{
    SampleWorld world;
    if (!world.parseFile(SAMPLE_WORLD_SOURCE, error))
        return false;
    std::string failedPath;
    if (!SampleWorldWriter::write(world, folder, failedPath)) {
        error = failedPath + " cannot be written";
        return false;
    }
    return true;
}
