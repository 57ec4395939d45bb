// The weather's save record over arbitrary bytes: a load either fails or leaves a weather that
// saves, steps through full updates with rain and fog, and releases everything cleanly.

#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "core/SaveStream.h"
#include "effects/WeatherSystem.h"
#include "scene/LightManager.h"
#include "tests/fuzz/FuzzFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const FuzzFile input(data, size);
    std::FILE* file = input.get();
    if (!file)
        return 0;
    SaveStream::error = false;
    LightManager lights;
    WeatherSystem weather;
    if (weather.load(file)) {
        for (std::uint32_t clock = 0; clock < 6000; clock += 1000) {
            weather.markDirty();
            weather.update(clock);
        }
        weather.stepFade();
        weather.drawSky();
        if (std::FILE* out = std::tmpfile()) {
            weather.save(out);
            std::fclose(out);
        }
    }
    weather.releaseResources();
    SaveStream::error = false;
    return 0;
}
