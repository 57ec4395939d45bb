#pragma once
// The stored records of the sound archives: categories, template headers, variants and
// acoustic environments. parse reads a record from its stored bytes (the caller checks the size).

#include <cstdint>

struct SfxCategoryRecord {
    static constexpr int Size = 40;
    std::uint8_t id = 0;
    char name[36] = {};  // 35 stored characters, always terminated
    std::uint32_t variantCount = 0;

    static SfxCategoryRecord parse(const std::uint8_t* bytes);
    void store(std::uint8_t* bytes) const;
};

struct SoundTemplateHeader {
    static constexpr int Size = 56;
    std::uint32_t id = 0;
    char name[36] = {};
    std::uint32_t groupCount = 0;
    std::uint32_t coneInside = 0;   // 0: the template plays without 3D positioning
    std::uint32_t coneOutside = 0;
    std::uint8_t minDistance = 0;
    std::uint8_t maxDistance = 0;

    static SoundTemplateHeader parse(const std::uint8_t* bytes);
    void store(std::uint8_t* bytes) const;
};

struct SoundVariant {
    static constexpr int Size = 16;
    std::uint8_t id = 0;
    std::uint32_t sampleNumber = 0;
    std::uint8_t volume = 0;             // percent
    std::uint8_t coneOutsideVolume = 0;  // percent
    std::uint8_t firstHour = 0;
    std::uint8_t endHour = 0;
    std::uint8_t pitchVariation = 0;     // percent
    std::uint8_t weight = 0;

    static SoundVariant parse(const std::uint8_t* bytes);
    void store(std::uint8_t* bytes) const;
};

// The reverb properties of an acoustic environment (the first 16 of its 80 stored bytes).
struct SfxEnvironmentRecord {
    static constexpr int Size = 80;
    static constexpr int UsedSize = 16;
    std::uint32_t environment = 0;
    float volume = 0.0f;
    float decayTime = 0.0f;  // seconds
    float damping = 0.0f;

    static SfxEnvironmentRecord parse(const std::uint8_t* bytes);
    void store(std::uint8_t* bytes) const;
};
