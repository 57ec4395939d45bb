#pragma once
// An OpenAL device with its context, opened on the default output or as a loopback renderer.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

namespace dsound::detail {

struct AlDevice {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    LPALCRENDERSAMPLESSOFT renderSamples = nullptr;

    bool openDefault();
    bool openLoopback(int rate);
    void close();
    // Makes the context current for this process.
    void makeCurrent() const;
};

} // namespace dsound::detail
