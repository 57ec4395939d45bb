#pragma once
// Bits of the flags argument of sweeps, traces and segment tests.

#include <cstdint>

struct SweepFlags {
    static constexpr std::uint32_t SkipCreatures = 0x2;       // targets whose item is a creature or character
    static constexpr std::uint32_t SkipGeneratedBoxes = 0x4;  // and tests non-solid items
    static constexpr std::uint32_t Trace = 0x8;               // skips items flagged 0x40 while the game runs
    static constexpr std::uint32_t SkipFlag2000 = 0x10;       // skips items flagged 0x2000
    static constexpr std::uint32_t RecordContact = 0x20;      // the mover records the item it hits
    static constexpr std::uint32_t TestSelf = 0x40;           // the mover's own shape is tested first
    static constexpr std::uint32_t NoMapClamp = 0x100;
    static constexpr std::uint32_t NoPruning = 0x200;
    static constexpr std::uint32_t CharacterMeshes = 0x400;   // characters by their meshes, not cylinders
    static constexpr std::uint32_t OneSided = 0x800;
    static constexpr std::uint32_t PhantomsOnly = 0x1000;
};

// Triangle flags the narrow tests read.
struct CollisionTriangleFlags {
    static constexpr std::uint32_t GeneratedBox = 0x8;
    static constexpr std::uint32_t Passable = 0x10;
    static constexpr std::uint32_t TwoSided = 0x400;
};
