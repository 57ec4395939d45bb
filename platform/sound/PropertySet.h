#pragma once
// The reverb property sets of a 3D buffer: the listener reverb (the device's one environment) and
// the buffer's own reverb mix. Without reverb support every call answers DSERR_UNSUPPORTED.

#include "platform/sound/DirectSoundTypes.h"

namespace dsound {

class Buffer;

class PropertySet {
public:
    explicit PropertySet(Buffer* buffer) : buffer_(buffer) {}

    HRESULT querySupport(PropertySetId set, std::uint32_t property, std::uint32_t* support);
    HRESULT set(PropertySetId set, std::uint32_t property, const void* data, std::uint32_t size);
    HRESULT get(PropertySetId set, std::uint32_t property, void* data, std::uint32_t size, std::uint32_t* returned);

private:
    Buffer* buffer_;
};

} // namespace dsound
