#include "bench/BenchSampleWorld.h"

#include "tools/SampleArt.h"
#include "tools/SampleArtWriter.h"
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

bool buildSampleArt(const std::string& folder, std::string& error)
{
    SampleWorld world;
    SampleArt art;
    return world.parseFile(SAMPLE_WORLD_SOURCE, error) && art.parseFile(SAMPLE_ART_SOURCE, error) &&
           SampleArtWriter::write(art, world, folder, error);
}
