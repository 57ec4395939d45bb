// Sound archives over arbitrary bytes: the archive opens as sfx.flx, sfxcat.flx, sfxtmpl.flx and
// sfxenv.flx; every entry is opened as a sample source of each kind and read through, parsed as a
// template and looked up as a record.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "audio/archives/FlexEntrySampleSource.h"
#include "audio/archives/LoadedSampleSource.h"
#include "audio/archives/MappedFlexSampleSource.h"
#include "audio/archives/SfxCategoryFile.h"
#include "audio/archives/SfxEnvFile.h"
#include "audio/archives/SfxSampleCache.h"
#include "audio/archives/SfxTemplateFile.h"
#include "audio/archives/SoundTemplate.h"
#include "core/MappedFile.h"
#include "platform/win/FileIo.h"
#include "tests/fuzz/FuzzScratch.h"

namespace {

// Writes each input to one scratch file and lets four readers open it in turn: the sample cache,
// then the templates, the categories and the environments. A reader that refuses the file is
// passed over and the next still gets the same bytes. Lookup results are not compared with
// anything, so a run fails only by crashing, hanging or tripping a runtime check. The path is
// built once and reused, so each input replaces the file of the one before.
const std::string& scratchPath()
{
    static const std::string path = fuzzScratchPath("sound", ".flx");
    return path;
}

// Reads in steps of 1000 bytes until read() returns 0 or less. A source that refuses to open is
// left alone, since damaged entries are expected here.
void drain(SampleSource& source)
{
    if (!source.open())
        return;
    std::vector<std::uint8_t> buffer(1000);
    while (source.read(static_cast<std::uint32_t>(buffer.size()), buffer.data()) > 0) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (!writeFuzzScratch(scratchPath(), data, size))
        return 0;

    SfxCacheSettings settings;
    settings.sizeKilobytes = 0;
    SfxSampleCache cache;
    if (cache.open(scratchPath(), settings)) {
        MappedFile mapped;
        // The mapping is a second view of the file that the cache has already opened. If it fails,
        // only the in-place source is left out.
        const bool isMapped = mapped.open(scratchPath().c_str(), win::GENERIC_READ, 0, win::OPEN_EXISTING, 0);
        // The count comes from the file and may be huge, so it is cut to 64 to bound the time
        // spent on one input.
        const int count = cache.entryCount() < 64 ? cache.entryCount() : 64;
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<SampleSource> source;
            // A result of 0 means success, and only then is the pointer followed.
            if (cache.getSource(i, &source) == 0)
                drain(*source);
            FlexEntrySampleSource flex(cache.archive(), i);
            drain(flex);
            LoadedSampleSource loaded(cache.archive(), i);
            drain(loaded);
            if (isMapped) {
                MappedFlexSampleSource inPlace(&mapped, i);
                drain(inPlace);
            }
        }
        cache.expire(0);
    }
    SfxTemplateFile templates;
    if (templates.open(scratchPath(), false)) {
        const int count = templates.entryCount() < 64 ? templates.entryCount() : 64;
        for (int i = 0; i < count; ++i) {
            SoundTemplate sound;
            // Here too 0 is success; an entry that does not parse is skipped and the loop goes on.
            if (templates.load(i, &sound) != 0)
                continue;
            for (const SoundCategoryGroup& group : sound.groups()) {
                int chosen = 0;
                SoundVariant variant;
                // The variant is fetched only with an index that pickVariant has just chosen for
                // the same group id.
                if (sound.pickVariant(group.record.id, &chosen, 0))
                    sound.getVariant(group.record.id, chosen, &variant);
            }
        }
        SoundTemplateHeader header;
        templates.findByName("Wind", &header);
    }
    SfxCategoryFile categories;
    if (categories.open(scratchPath(), false)) {
        SfxCategoryRecord record;
        categories.findByName("Idle", &record);
    }
    SfxEnvFile environments;
    if (environments.open(scratchPath(), false)) {
        SfxEnvironmentRecord record;
        // The eight indices are asked without looking at the entry count, so a short archive is
        // also asked for entries it does not have.
        for (int i = 0; i < 8; ++i)
            environments.getEnvironment(i, &record);
    }
    std::remove(scratchPath().c_str());
    return 0;
}
